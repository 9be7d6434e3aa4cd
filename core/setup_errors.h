// The installer's own failures. The entry point shows them in its error box; the worker turns them
// into entries of the session's error list.
#pragma once

#include "dux/exception.h"

namespace setup {

class EInstallerGeneralError : public dux::Exception {
 public:
  using dux::Exception::Exception;
  const char* ClassName() const noexcept override { return "EInstallerGeneralError"; }
};

DUX_DECLARE_EXCEPTION(EInstallerBackupError, EInstallerGeneralError);
DUX_DECLARE_EXCEPTION(EInstallerInstallError, EInstallerGeneralError);
DUX_DECLARE_EXCEPTION(EInstallerUpdateError, EInstallerInstallError);
DUX_DECLARE_EXCEPTION(EInstallerMysteryError, EInstallerGeneralError);
// A refusal of the user's own choice (a destination, too little room): no fault of the program, so the
// start-up box and the worker's error entry tell its message alone, without class and call stack.
DUX_DECLARE_EXCEPTION(EInstallerRefusal, EInstallerGeneralError);
// A destination that cannot be installed into (core/setup_destination.h), named by /AUTO.
DUX_DECLARE_EXCEPTION(EInstallerDestinationError, EInstallerRefusal);

class EInstallerNoAdminRightsError : public EInstallerGeneralError {
 public:
  EInstallerNoAdminRightsError()
      : EInstallerGeneralError(u"Administrator rights are required to process this operation.") {}
  const char* ClassName() const noexcept override { return "EInstallerNoAdminRightsError"; }
};

}  // namespace setup

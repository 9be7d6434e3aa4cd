// What the session, the actions and the pages need of the setup resources. The setup resources implement
// it over the program's packages; tests hand the session a fake.
#pragma once

#include <memory>

#include "dux/stream.h"
#include "dux/string_list.h"
#include "dux/text.h"

namespace setup {

class TSetupScript;

class ISetupResources {
 public:
  virtual ~ISetupResources() = default;

  // The install script parsed from the packages.
  virtual TSetupScript& Script() = 0;
  // Whether the product package holds a file of that name (Uninstall.ini marks an uninstallation).
  virtual bool ProductPackageHasFile(dux::StringView name) = 0;
  // Whether this run uninstalls: the product package holds Uninstall.ini.
  virtual bool IsUninstallation() { return ProductPackageHasFile(u"Uninstall.ini"); }
  // Returns once the product package has been read and verified; raises its failure ("Package was
  // corrupted"). The worker calls it before the first action that changes anything on disk.
  virtual void WaitForProductPackage() {}
  // Whether the product package is known to be corrupted already, without waiting for it: the wizard asks
  // now and then, so that the user learns it before choosing anything.
  virtual bool ProductPackageFailed() { return false; }
  // A file of either package (product package first) as a new stream at position 0; raises
  // EInstallerInstallError `Cannot locate "%s" file in setup archive` when neither holds it.
  virtual std::unique_ptr<dux::TDUXStream> GetStream(dux::StringView name) = 0;
  // The lines of such a file.
  virtual std::unique_ptr<dux::TDUXStringList> GetStrings(dux::StringView name) = 0;

  // The language text of a section and key with "\n" and the macros expanded; empty when missing.
  virtual dux::String GetText(dux::StringView section, dux::StringView key) = 0;
  virtual dux::String GetLanguageFamily() = 0;
  virtual dux::String LanguageName() = 0;
  // Chooses the language and builds the texts; once, at start-up. Resources without language files
  // (test fakes) keep the texts they have.
  virtual void InitializeLanguages() {}
  // The licence text of the chosen language's family as a new stream; null when there is none.
  virtual std::unique_ptr<dux::TDUXStream> GetLicenseStream() { return nullptr; }
  virtual dux::String ExpandMacros(dux::StringView text) = 0;
  // ExpandMacros, then made a valid path.
  virtual dux::String ExpandPath(dux::StringView text) = 0;

  // System folders, each with a trailing backslash.
  virtual dux::String DesktopFolder() = 0;
  virtual dux::String ProgramFilesFolder() = 0;
  virtual dux::String ProgramFilesX86Folder() = 0;
  virtual dux::String ProgramsFolder() = 0;
  // The current user's desktop (the portable installation's default parent).
  virtual dux::String UserDesktopFolder() = 0;
  // The Windows folder, the current user's profile and documents; empty when the system names none.
  virtual dux::String WindowsFolder() = 0;
  virtual dux::String UserProfileFolder() = 0;
  virtual dux::String UserDocumentsFolder() = 0;
};

}  // namespace setup

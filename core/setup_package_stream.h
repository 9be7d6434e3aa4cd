// Finding a file in the program's two packages: the product package first, so that a name there shadows
// the same name in the setup package.
#pragma once

#include <memory>

#include "dux/memory_stream.h"
#include "package/package.h"

namespace setup {

// A new read-only stream at position 0 over the file's bytes inside its package (no copy: valid as long as
// the packages); EInstallerInstallError `Cannot locate "<name>" file in setup archive` when neither holds it.
std::unique_ptr<dux::TDUXStream> GetPackageStream(const TSetupPackageReader& productPackage,
                                                  const TSetupPackageReader& setupPackage, dux::StringView name);

}  // namespace setup

// Finding a file in the program's two packages: the product package first, so that a name there shadows
// the same name in the setup package.
#pragma once

#include <memory>

#include "dux/memory_stream.h"
#include "package/package.h"

namespace setup {

// A new stream at position 0 with the file's bytes; EInstallerInstallError
// `Cannot locate "<name>" file in setup archive` when neither package holds it.
std::unique_ptr<dux::TDUXMemoryStream> GetPackageStream(const TSetupPackageReader& productPackage,
                                                        const TSetupPackageReader& setupPackage, dux::StringView name);

}  // namespace setup

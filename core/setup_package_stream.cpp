#include "core/setup_package_stream.h"

#include "core/setup_errors.h"
#include "dux/format.h"

namespace setup {

std::unique_ptr<dux::TDUXMemoryStream> GetPackageStream(const TSetupPackageReader& productPackage,
                                                        const TSetupPackageReader& setupPackage, dux::StringView name) {
  std::unique_ptr<dux::TDUXMemoryStream> stream;
  if (productPackage.Extract(name, stream) || setupPackage.Extract(name, stream)) return stream;
  throw EInstallerInstallError(dux::Format(u"Cannot locate \"%s\" file in setup archive", {name}));
}

}  // namespace setup

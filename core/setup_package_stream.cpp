/*
 * Looks a file up in the product package, then in the setup package, and throws when neither holds
 * it.
 */
#include "core/setup_package_stream.h"

#include "core/setup_errors.h"
#include "dux/format.h"

namespace setup {

std::unique_ptr<dux::TDUXStream> GetPackageStream(const TSetupPackageReader& productPackage,
                                                  const TSetupPackageReader& setupPackage, dux::StringView name) {
  std::unique_ptr<dux::TDUXStream> stream;
  // || stops at the first successful Open, which gives the product package precedence.
  if (productPackage.Open(name, stream) || setupPackage.Open(name, stream)) return stream;
  throw EInstallerInstallError(dux::Format(u"Cannot locate \"%s\" file in setup archive", {name}));
}

}  // namespace setup

#include "core/setup_resources.h"

namespace setup {

// No dialog without a user interface: the choice an unattended run makes on an English system.
String TSetupResources::ChooseLanguage() {
  return TSetupLanguages::DefaultFileName(Languages(), TSetupLanguages::SetupPackageExtractor(SetupPackage()),
                                          dux::kLangIdEnglishUS);
}

}  // namespace setup

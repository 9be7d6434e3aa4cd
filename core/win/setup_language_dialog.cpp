/*
 * Connects the language dialog to the setup package: the constructor binds the language list and
 * package, and EnumLanguages hands both to TSetupLanguages.
 */
#include "core/win/setup_language_dialog.h"

#include "core/setup_languages.h"

namespace setup {

TSetupLanguageDialog::TSetupLanguageDialog(const dux::TDUXStringList& languages,
                                           const TSetupPackageReader& setupPackage)
    : TDUXCustomLanguageDialog(kClassName), languages_(languages), setupPackage_(setupPackage) {
  // Called in the body, after both references are bound, because EnumLanguages reads them.
  Initialize();
}

void TSetupLanguageDialog::EnumLanguages(const TEnumLanguagesProc& proc) {
  TSetupLanguages::EnumLanguages(languages_, TSetupLanguages::SetupPackageExtractor(setupPackage_), proc);
}

}  // namespace setup

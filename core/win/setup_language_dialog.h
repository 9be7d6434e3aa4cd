// The installer's language dialog: the language files of the setup package, each with its index in the
// resources' language list as the value that SelectedLanguage answers.
#pragma once

#include "dux/string_list.h"
#include "dux/win/language_dialog.h"
#include "package/package.h"

namespace setup {

class TSetupLanguageDialog : public dux::win::TDUXCustomLanguageDialog {
 public:
  // The window's class name, by which test drivers find it.
  static constexpr wchar_t kClassName[] = L"TSetupLanguageDialog";

  // Both must outlive the dialog. The list is filled and the default selected here.
  TSetupLanguageDialog(const dux::TDUXStringList& languages, const TSetupPackageReader& setupPackage);

 protected:
  // Only the setup package is searched; names it lacks are skipped.
  void EnumLanguages(const TEnumLanguagesProc& proc) override;

 private:
  const dux::TDUXStringList& languages_;
  const TSetupPackageReader& setupPackage_;
};

}  // namespace setup

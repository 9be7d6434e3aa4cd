// The language side of the setup resources: which files of the setup package are languages, the language
// dialog's entries and default, and the text document (English overlaid with the chosen language) that
// every user-visible text is read from.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/setup_macros.h"
#include "dux/ini_file.h"
#include "dux/mui.h"
#include "dux/stream.h"
#include "dux/string_list.h"
#include "package/package.h"

namespace setup {

class TSetupScript;

// The language every text falls back to, and the choice when no language is selected.
inline constexpr char16_t kEnglishLanguageFile[] = u"English.lng";

class TSetupLanguages {
 public:
  TSetupLanguages();

  // The extension of a name: from the last space, dot, backslash, slash or colon to the end when that
  // character is a dot; empty otherwise.
  static String ExtractFileExt(StringView name);
  // The name without folder and extension.
  static String ExtractLanguageName(StringView fileName);
  // Whether the extension is ".lng", ignoring case.
  static bool IsLanguageFile(StringView name);
  // Replaces `languages` with the language files among `tableNames`, sorted in the logical order.
  static void BuildLanguageList(const std::vector<String>& tableNames, dux::TDUXStringList& languages);
  // The same over the names of a package's file table, in table order.
  static void BuildLanguageList(const TSetupPackageReader& setupPackage, dux::TDUXStringList& languages);

  // A file by name; nullptr when there is none.
  using TExtract = std::function<std::unique_ptr<dux::TDUXStream>(StringView name)>;
  // Loads, one after another into one document, each file of `languages` that `extract` finds, and calls
  // proc with the document and the file's index; names that are not found are skipped.
  static void EnumLanguages(const dux::TDUXStringList& languages, const TExtract& extract,
                            const std::function<void(dux::TDUXIniFile& document, int32_t index)>& proc);
  // The language dialog's entries, each carrying its file's index in `languages` as Data.
  static dux::TDUXLanguageItems PopulateItems(const dux::TDUXStringList& languages, const TExtract& extract);
  // The file name of an entry (English.lng when `selected` is below 0 or names no file).
  static String SelectedFileName(const dux::TDUXStringList& languages, const dux::TDUXLanguageItems& items,
                                 int32_t selected);
  // The choice of an unattended run: the default entry for the user-interface language.
  static String DefaultFileName(const dux::TDUXStringList& languages, const TExtract& extract, int32_t uiLanguage);
  // Extracts from the setup package only: the language dialog never looks at the product package.
  static TExtract SetupPackageExtractor(const TSetupPackageReader& setupPackage);

  // Builds Texts: English, then every key of the chosen file over it (so a key the translation lacks
  // stays English). LanguageName becomes the chosen name without folder and extension.
  void LoadTexts(dux::TDUXStream& english, dux::TDUXStream& chosen, StringView chosenFileName);
  // The same with both files taken from getStream (the resources' lookup, which raises for a missing
  // file); the chosen file is read even when it is English.lng itself.
  void LoadTexts(const TExtract& getStream, StringView chosenFileName);
  const String& LanguageName() const { return languageName_; }
  // Direct access bypasses the lock: only while no other thread reads texts.
  dux::TDUXIniFile& Texts() { return texts_; }

  // The text with "\n" and the macros expanded; empty when the key is missing. Safe from any thread.
  String GetText(StringView section, StringView key, const ISetupMacroSource& macros) const;
  // "File"/"Family" of the merged texts, "EN" when neither file has one.
  String GetLanguageFamily() const;
  // The licence entry of the current family, else of "EN"; false when there is none.
  bool FindLicense(const TSetupScript& script, String& name) const;

 private:
  String ReadText(StringView section, StringView key, StringView defaultValue) const;

  // The document caches its last lookup, so the worker's and the window's reads must not overlap.
  mutable std::mutex lock_;
  mutable dux::TDUXIniFile texts_;
  String languageName_;
};

}  // namespace setup

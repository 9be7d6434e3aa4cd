/*
 * Reads the language files of the setup package and builds the text document that visible texts
 * come from. The static helpers pick language files by extension, parse each one into a dialog
 * entry, and map a chosen entry back to its file name. LoadTexts overlays the chosen file on
 * English and stores the result under lock_. ReadText takes that lock for each lookup, and so,
 * through it, do GetText, GetLanguageFamily and FindLicense.
 */
#include "core/setup_languages.h"

#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/format.h"
#include "dux/logical_compare.h"
#include "dux/path.h"

namespace setup {
namespace {

// Turns a missing file into EInstallerInstallError naming it, so LoadTexts stops before it touches
// the document.
std::unique_ptr<dux::TDUXStream> RequireStream(const TSetupLanguages::TExtract& getStream, StringView name) {
  std::unique_ptr<dux::TDUXStream> stream = getStream(name);
  if (!stream) throw EInstallerInstallError(dux::Format(u"Cannot locate \"%s\" file in setup archive", {name}));
  return stream;
}

}  // namespace

TSetupLanguages::TSetupLanguages() = default;

String TSetupLanguages::ExtractFileExt(StringView name) {
  // Because the search is for the last of the five characters, a folder part or a blank after the
  // dot wins: "dir.lng\\x" and "x.lng " have no extension, while "c:.lng" gives ".lng".
  const size_t pos = name.find_last_of(u" .\\/:");
  if (pos == StringView::npos || name[pos] != u'.') return String();
  return String(name.substr(pos));
}

String TSetupLanguages::ExtractLanguageName(StringView fileName) {
  String name = dux::FileNamePart(fileName);
  // Only the last extension goes: "v1.2/Pt.BR.lng" becomes "Pt.BR".
  name.resize(name.size() - ExtractFileExt(name).size());
  return name;
}

bool TSetupLanguages::IsLanguageFile(StringView name) { return dux::SameText(ExtractFileExt(name), u".lng"); }

void TSetupLanguages::BuildLanguageList(const std::vector<String>& tableNames, dux::TDUXStringList& languages) {
  dux::UnderUpdate(languages, [&] {
    languages.Clear();
    for (const String& name : tableNames)
      if (IsLanguageFile(name)) languages.Add(name);
    // The sort runs after filtering, so table order is lost; "Lang9.lng" lands before
    // "Lang10.lng".
    dux::SortLogical(languages);
  });
}

void TSetupLanguages::BuildLanguageList(const TSetupPackageReader& setupPackage, dux::TDUXStringList& languages) {
  const TSetupPackageFileTable& table = setupPackage.FileTable();
  std::vector<String> names;
  names.reserve(size_t(table.Count()));
  for (int i = 0; i < table.Count(); ++i) names.push_back(table.Items(i).Name);
  BuildLanguageList(names, languages);
}

void TSetupLanguages::EnumLanguages(const dux::TDUXStringList& languages, const TExtract& extract,
                                    const std::function<void(dux::TDUXIniFile&, int32_t)>& proc) {
  dux::TDUXIniFile document;
  for (int32_t i = 0; i < languages.Count(); ++i) {
    // i stays the index in languages even when a file is skipped, so Data values can have gaps.
    const std::unique_ptr<dux::TDUXStream> stream = extract(languages.Strings(i));
    if (!stream) continue;
    document.LoadFromStream(*stream);
    proc(document, i);
  }
}

dux::TDUXLanguageItems TSetupLanguages::PopulateItems(const dux::TDUXStringList& languages, const TExtract& extract) {
  dux::TDUXLanguageItems items;
  EnumLanguages(languages, extract, [&](dux::TDUXIniFile& document, int32_t index) {
    dux::TDUXLocalizationInfo info;
    dux::TDUXLanguageItem item;
    dux::LangGetInfo(document, info, item.Icon);
    item.Name = info.Name;
    item.LangId = info.LangId;
    // Data is the list index, which SelectedFileName uses to get back to the file name.
    item.Data = index;
    items.Add(std::move(item));
  });
  return items;
}

String TSetupLanguages::SelectedFileName(const dux::TDUXStringList& languages, const dux::TDUXLanguageItems& items,
                                         int32_t selected) {
  // Both the entry index and its Data are range-checked, so an out-of-range choice, or items built
  // from another list, yields the English file instead of an error.
  if (selected < 0 || selected >= items.Count()) return kEnglishLanguageFile;
  const int32_t data = items.Items(selected).Data;
  if (data < 0 || data >= languages.Count()) return kEnglishLanguageFile;
  return languages.Strings(data);
}

String TSetupLanguages::DefaultFileName(const dux::TDUXStringList& languages, const TExtract& extract,
                                        int32_t uiLanguage) {
  const dux::TDUXLanguageItems items = PopulateItems(languages, extract);
  return SelectedFileName(languages, items, items.DefaultIndex(uiLanguage));
}

TSetupLanguages::TExtract TSetupLanguages::SetupPackageExtractor(const TSetupPackageReader& setupPackage) {
  // Captures the package by reference, so the returned function must not be called once
  // setupPackage is gone.
  return [&setupPackage](StringView name) -> std::unique_ptr<dux::TDUXStream> {
    std::unique_ptr<dux::TDUXMemoryStream> stream;
    if (!setupPackage.Extract(name, stream)) return nullptr;
    return stream;
  };
}

void TSetupLanguages::LoadTexts(const TExtract& getStream, StringView chosenFileName) {
  // Both streams are fetched before any parsing, so a missing file raises while the current texts
  // stay untouched.
  const std::unique_ptr<dux::TDUXStream> english = RequireStream(getStream, kEnglishLanguageFile);
  const std::unique_ptr<dux::TDUXStream> chosen = RequireStream(getStream, chosenFileName);
  LoadTexts(*english, *chosen, chosenFileName);
}

void TSetupLanguages::LoadTexts(dux::TDUXStream& english, dux::TDUXStream& chosen, StringView chosenFileName) {
  dux::TDUXIniFile merged;
  merged.LoadFromStream(english);
  dux::TDUXIniFile translation;
  translation.LoadFromStream(chosen);
  merged.Merge(translation, true);
  // Loading and merging above run unlocked; the lock covers only the assignment to texts_ and the
  // name, so readers never wait for a parse.
  std::lock_guard<std::mutex> guard(lock_);
  texts_.Assign(&merged);
  languageName_ = ExtractLanguageName(chosenFileName);
}

String TSetupLanguages::ReadText(StringView section, StringView key, StringView defaultValue) const {
  std::lock_guard<std::mutex> guard(lock_);
  return texts_.ReadString(section, key, defaultValue);
}

String TSetupLanguages::GetText(StringView section, StringView key, const ISetupMacroSource& macros) const {
  // Expanded outside the lock, which guards only the document.
  return ExpandMacros(ReadText(section, key, u""), macros);
}

String TSetupLanguages::GetLanguageFamily() const { return ReadText(u"File", u"Family", u"EN"); }

bool TSetupLanguages::FindLicense(const TSetupScript& script, String& name) const {
  const TSetupScriptFile* entry = nullptr;
  // The current family is looked up first and "EN" only when that finds nothing; name is left as
  // it was when neither finds an entry.
  if (!script.License.Find(GetLanguageFamily(), entry) && !script.License.Find(u"EN", entry)) return false;
  name = entry->Name;
  return true;
}

}  // namespace setup

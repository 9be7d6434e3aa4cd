/*
 * Checks the language helpers against files held in memory. It covers the extension rule and list
 * building, the per-key English fallback and macro expansion of loaded texts, and the family
 * carried through the merge. It also covers the default and dialog choices over a fake package and
 * the licence lookup. FakePackage serves files by exact name and returns nullptr for the rest, as
 * TExtract requires, so skipped and missing files can be tested without an archive.
 */
#include "core/setup_languages.h"

#include <gtest/gtest.h>

#include <map>

#include "core/setup_script.h"
#include "dux/memory_stream.h"

namespace setup {
namespace {

using dux::String;

// Fixed answers for every macro, so expected texts can spell out the expanded name and version.
struct FakeMacros : ISetupMacroSource {
  String GetDestPath() const override { return u"C:\\Apps\\VORN\\"; }
  String GetTempFolder() const override { return u"C:\\Temp\\"; }
  String GetHomePage() const override { return u"https://vorn.example/"; }
  String GetProductName() const override { return u"VORN"; }
  String GetFullVersion() const override { return u"5.40, 2024-01-31"; }
  String GetDesktopFolder() const override { return u"C:\\Desktop\\"; }
  String GetProgramsFolder() const override { return u"C:\\Programs\\"; }
  String GetProgramFilesFolder() const override { return u"C:\\Program Files\\"; }
};

// A setup package's language files, by name (names compare exactly here; the reader's own matching is
// tested with the reader).
struct FakePackage {
  std::map<String, std::string> files;
  // The lambda captures this, so the package must outlive the extractor, and the extractor sees
  // files added after it was made.
  TSetupLanguages::TExtract Extractor() const {
    return [this](dux::StringView name) -> std::unique_ptr<dux::TDUXStream> {
      auto it = files.find(String(name));
      if (it == files.end()) return nullptr;
      return std::make_unique<dux::TDUXMemoryStream>(it->second);
    };
  }
};

// A minimal language file with CRLF lines: a [File] section holding Name and LangId, followed by
// `more` as given.
std::string LanguageFile(const std::string& name, int langId, const std::string& more = "") {
  return "[File]\r\nName=" + name + "\r\nLangId=" + std::to_string(langId) + "\r\n" + more;
}

void FillList(dux::TDUXStringList& list, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names) list.Add(n);
}

// "x.lng " ends in a blank, the last searched character, so it has no extension; "dir.lng/x" stops
// at the slash; ".lng" alone is a language file; ".LNG" keeps its case in the extension but still
// counts as a language.
TEST(Languages, ExtensionRule) {
  struct Case {
    const char16_t* name;
    const char16_t* ext;
    bool language;
  } cases[] = {
      {u"English.lng", u".lng", true}, {u"RUSSIAN.LNG", u".LNG", true}, {u"old.lng.bak", u".bak", false},
      {u"my file.lng", u".lng", true}, {u"x.lng ", u"", false},         {u"dir.lng\\x", u"", false},
      {u"dir.lng/x", u"", false},      {u"c:.lng", u".lng", true},      {u"lng", u"", false},
      {u".lng", u".lng", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TSetupLanguages::ExtractFileExt(c.name), c.ext) << dux::ToUtf8(c.name);
    EXPECT_EQ(TSetupLanguages::IsLanguageFile(c.name), c.language) << dux::ToUtf8(c.name);
  }
  EXPECT_EQ(TSetupLanguages::ExtractLanguageName(u"English.lng"), u"English");
  EXPECT_EQ(TSetupLanguages::ExtractLanguageName(u"langs\\Deutsch.lng"), u"Deutsch");
  // Only the last extension is removed, and the slash counts as a folder delimiter.
  EXPECT_EQ(TSetupLanguages::ExtractLanguageName(u"v1.2/Pt.BR.lng"), u"Pt.BR");
}

TEST(Languages, ListFromTheTableSortedLogically) {
  dux::TDUXStringList languages;
  // The stale entry must vanish, because the list is cleared rather than appended to.
  languages.Add(u"stale entry");
  TSetupLanguages::BuildLanguageList({u"Russian.lng", u"Lang10.lng", u"readme.txt", u"Lang9.LNG", u"english.lng",
                                      u"old.lng.bak", u"Install.xml", u"Deutsch.lng"},
                                     languages);
  // Non-language names and "old.lng.bak" are dropped, case is ignored in the order, and Lang9
  // precedes Lang10 by number.
  EXPECT_EQ(languages.Text(), u"Deutsch.lng\r\nenglish.lng\r\nLang9.LNG\r\nLang10.lng\r\nRussian.lng\r\n");
}

TEST(Languages, TextsFallBackToEnglishPerKey) {
  TSetupLanguages languages;
  dux::TDUXMemoryStream english(
      "[File]\r\nName=English\r\nFamily=EN\r\n[Common]\r\nA1=Copying files\r\nA2=Done\r\n"
      "QM=Install $NAME $VERSION?\\nSure?\r\n[PageWelcome]\r\nTitle=Welcome\r\n");
  dux::TDUXMemoryStream german("[File]\r\nName=Deutsch\r\nFamily=DE\r\n[Common]\r\nA1=Kopiere Dateien\r\n");
  languages.LoadTexts(english, german, u"Deutsch.lng");
  FakeMacros macros;
  EXPECT_EQ(languages.LanguageName(), u"Deutsch");
  EXPECT_EQ(languages.GetText(u"Common", u"A1", macros), u"Kopiere Dateien");
  // Section and key lookups ignore case, and a key the translation lacks comes from English.
  EXPECT_EQ(languages.GetText(u"common", u"a2", macros), u"Done");
  EXPECT_EQ(languages.GetText(u"PageWelcome", u"Title", macros), u"Welcome");
  // The file holds a literal backslash-n; GetText turns it into CRLF and replaces both macros.
  EXPECT_EQ(languages.GetText(u"Common", u"QM", macros), u"Install VORN 5.40, 2024-01-31?\r\nSure?");
  EXPECT_EQ(languages.GetText(u"Common", u"Missing", macros), u"");
  // A missing key or a missing section gives empty text.
  EXPECT_EQ(languages.GetText(u"NoSection", u"A1", macros), u"");
  EXPECT_EQ(languages.GetLanguageFamily(), u"DE");
}

TEST(Languages, FamilyIsInheritedThroughTheMerge) {
  struct Case {
    const char* englishFile;
    const char* chosenFile;
    const char16_t* family;
  } cases[] = {
      {"[File]\r\nFamily=EN\r\n", "[File]\r\nFamily=ru\r\n", u"ru"},
      {"[File]\r\nFamily=XX\r\n", "[File]\r\nName=Other\r\n", u"XX"},
      {"[File]\r\nFamily=XX\r\n", "[Common]\r\nA1=x\r\n", u"XX"},
      {"[File]\r\nName=English\r\n", "[File]\r\nName=Other\r\n", u"EN"},
      {"", "", u"EN"},
  };
  // Each case loads fresh texts. The chosen file's Family wins, and a chosen file without one
  // keeps English's. When neither file has one, GetLanguageFamily's default "EN" applies, even for
  // two empty files.
  for (const Case& c : cases) {
    TSetupLanguages languages;
    dux::TDUXMemoryStream english(c.englishFile), chosen(c.chosenFile);
    languages.LoadTexts(english, chosen, u"Other.lng");
    EXPECT_EQ(languages.GetLanguageFamily(), c.family) << c.englishFile << " | " << c.chosenFile;
  }
}

TEST(Languages, EnglishChosenItself) {
  TSetupLanguages languages;
  const std::string text = "[Common]\r\nA1=Copying\r\n";
  dux::TDUXMemoryStream english(text), chosen(text);
  // Both streams hold the same content; the name still comes from the chosen file name.
  languages.LoadTexts(english, chosen, u"English.lng");
  EXPECT_EQ(languages.LanguageName(), u"English");
  EXPECT_EQ(languages.GetText(u"Common", u"A1", FakeMacros()), u"Copying");
}

TEST(Languages, DefaultChoiceComparesWholeLanguageIds) {
  FakePackage package;
  package.files[u"English.lng"] = LanguageFile("English", 1033);
  package.files[u"Deutsch.lng"] = LanguageFile("Deutsch", 1031);
  package.files[u"Russian.lng"] = LanguageFile("Russian", 1049);
  dux::TDUXStringList languages;
  FillList(languages, {u"Deutsch.lng", u"English.lng", u"Russian.lng"});
  struct Case {
    int32_t ui;
    const char16_t* chosen;
  } cases[] = {{1031, u"Deutsch.lng"}, {1049, u"Russian.lng"}, {2057, u"English.lng"}, {1036, u"English.lng"}};
  // No file declares 2057 or 1036 here, so both end on the file declaring 1033.
  for (const Case& c : cases)
    EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, package.Extractor(), c.ui), c.chosen) << c.ui;

  // A file that declares 2057 wins for a system set to 2057.
  package.files[u"British.lng"] = LanguageFile("English (UK)", 2057);
  // The new name goes at the end of the unsorted list; the choice still finds it by its LangId.
  languages.Add(u"British.lng");
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, package.Extractor(), 2057), u"British.lng");

  // Without the system's language and without 1033: the first entry by name.
  package.files.erase(u"English.lng");
  // With English.lng gone, its name is skipped during extraction, and 1036 matches no file.
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, package.Extractor(), 1036), u"Deutsch.lng");
}

TEST(Languages, NothingToChooseGivesEnglish) {
  FakePackage package;
  dux::TDUXStringList languages;
  // An empty list yields no entries, so SelectedFileName's fallback returns English.lng even
  // though the package lacks it.
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, package.Extractor(), 1033), u"English.lng");
  // A listed name the package lacks is skipped.
  languages.Add(u"Ghost.lng");
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, package.Extractor(), 1033), u"English.lng");
}

TEST(Languages, DialogOrderByNameIgnoringCaseStable) {
  FakePackage package;
  package.files[u"a.lng"] = LanguageFile("russian", 1049);
  package.files[u"b.lng"] = LanguageFile("English", 1033);
  package.files[u"c.lng"] = LanguageFile("Deutsch", 1031);
  package.files[u"d.lng"] = LanguageFile("ENGLISH", 2057);
  package.files[u"e.lng"] = LanguageFile("english", 3081);
  dux::TDUXStringList languages;
  // missing.lng at index 2 is skipped, which is why Deutsch carries Data 3 and no entry carries 2.
  FillList(languages, {u"a.lng", u"b.lng", u"missing.lng", u"c.lng", u"d.lng", u"e.lng"});
  const dux::TDUXLanguageItems items = TSetupLanguages::PopulateItems(languages, package.Extractor());
  std::vector<std::pair<String, int32_t>> order;
  for (int32_t i = 0; i < items.Count(); ++i) order.push_back({items.Items(i).Name, items.Items(i).Data});
  // The expected entries are ordered by Name ignoring case, with the three English spellings kept
  // in list order (Data 1, 4, 5).
  const std::vector<std::pair<String, int32_t>> expected = {
      {u"Deutsch", 3}, {u"English", 1}, {u"ENGLISH", 4}, {u"english", 5}, {u"russian", 0}};
  EXPECT_EQ(order, expected);
  // Entry 2 is "ENGLISH" with Data 4, so the fifth list name, d.lng, is returned.
  EXPECT_EQ(TSetupLanguages::SelectedFileName(languages, items, 2), u"d.lng");
  // -1 falls back to English.lng although no such name is listed.
  EXPECT_EQ(TSetupLanguages::SelectedFileName(languages, items, -1), u"English.lng");
}

TEST(Languages, LicenceOfTheFamilyElseEnglishElseNone) {
  struct Case {
    const char* license;
    const char* family;
    const char16_t* chosen;  // nullptr: no licence
  } cases[] = {
      {"<license>EULA.rtf</license>", "DE", u"EULA.rtf"},
      {"<license><File name='a.rtf' lang-family='DE'/><File name='b.rtf'/></license>", "de", u"a.rtf"},
      {"<license><File name='a.rtf' lang-family='DE'/><File name='b.rtf'/></license>", "RU", u"b.rtf"},
      {"<license><File name='b.rtf'/><File name='a.rtf' lang-family='DE'/></license>", "DE", u"b.rtf"},
      {"<license><File name='en.rtf' lang-family='EN'/><File name='ru.rtf' lang-family='RU'/></license>", "DE",
       u"en.rtf"},
      {"<license><File name='en.rtf' lang-family='EN'/><File name='ru.rtf' lang-family='RU'/></license>", "RU",
       u"ru.rtf"},
      {"<license><File name='ru.rtf' lang-family='RU'/></license>", "DE", nullptr},
      {"", "EN", nullptr},
  };
  // Each case wraps the licence markup in a minimal script and sets only the chosen file's Family.
  // The expectations show family matching that ignores case ("de" finds 'DE'). An entry without
  // lang-family is taken for families that have none of their own, and it wins when listed first.
  // "EN" is used when the family has no entry, and there is no result when neither exists.
  for (const Case& c : cases) {
    TSetupScript script;
    script.LoadFromBytes(std::string("<setup-script><setup>") + c.license + "</setup></setup-script>");
    TSetupLanguages languages;
    dux::TDUXMemoryStream english("[File]\r\nFamily=EN\r\n");
    dux::TDUXMemoryStream chosen(std::string("[File]\r\nFamily=") + c.family + "\r\n");
    languages.LoadTexts(english, chosen, u"Chosen.lng");
    String name = u"unchanged";
    const bool found = languages.FindLicense(script, name);
    EXPECT_EQ(found, c.chosen != nullptr) << c.license << " / " << c.family;
    if (c.chosen) {
      EXPECT_EQ(name, c.chosen) << c.license << " / " << c.family;
    }
  }
}

}  // namespace
}  // namespace setup

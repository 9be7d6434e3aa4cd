// The sample release's data files against what the program reads from them: every language file loads
// and has English's sections and keys, every text the program looks up exists, format texts take the
// arguments they are given, and the install script names files that the packages will hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/setup_destination.h"
#include "core/setup_languages.h"
#include "core/setup_macros.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/ini_file.h"
#include "dux/memory_stream.h"
#include "dux/mui.h"
#include "dux/string_list.h"

namespace {

using dux::String;
namespace fs = std::filesystem;

// VORN_SOURCE_DIR comes from the build. setup holds the installer's own files and product the
// files that get installed.
const fs::path kSample = fs::path(VORN_SOURCE_DIR) / "sample";
const fs::path kSetup = kSample / "setup";
const fs::path kProduct = kSample / "product";
// Files the build adds to the packages from its own targets.
const std::set<std::string> kBuiltSetupFiles = {"VornExtras.exe"};
// Package entry names that need not exist under product, because the build supplies them.
const std::set<std::string> kBuiltProductFiles = {"VORN.exe", "Elevator.exe"};

// Reads the whole file as raw bytes. A missing file is reported as a failure but gives an empty
// string, so the test goes on.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads through a memory stream, so the ini parser sees the raw bytes, BOM included.
std::unique_ptr<dux::TDUXIniFile> LoadIni(const fs::path& path) {
  auto ini = std::make_unique<dux::TDUXIniFile>();
  dux::TDUXMemoryStream stream(ReadBytes(path));
  ini->LoadFromStream(stream);
  return ini;
}

std::string U8(const String& s) { return dux::ToUtf8(s); }

// Package names use backslashes; the tree on disk uses the platform's separator.
fs::path InFolder(const fs::path& folder, const String& packageName) {
  // For example, Icons\video.ico becomes folder/Icons/video.ico.
  std::string relative = U8(packageName);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return folder / fs::path(relative);
}

// Maps each section name to its set of key names, both in UTF-8. Sets make the comparison
// independent of order, and a repeated key counts once.
std::map<std::string, std::set<std::string>> KeysBySection(dux::TDUXIniFile& ini) {
  std::map<std::string, std::set<std::string>> result;
  for (int32_t i = 0; i < ini.SectionCount(); ++i) {
    dux::TDUXStringList keys;
    ini.ReadKeys(ini.SectionNames(i), keys);
    auto& set = result[U8(ini.SectionNames(i))];
    for (int32_t k = 0; k < keys.Count(); ++k) set.insert(U8(keys.Strings(k)));
  }
  return result;
}

// English is also the reference that the other files are compared against.
const char* const kLanguageFiles[] = {"English.lng", "Russian.lng", "German.lng"};

// Every text that the program looks up by section and key.
const std::map<std::string, std::vector<std::string>> kProgramKeys = {
    {"File", {"Name", "LangId", "Family"}},
    {"Common",
     {"Caption", "bBack", "bNext", "bInstall", "bUninstall", "bFinish", "lBrowse", "lNewFolder", "lCancel", "lOk",
      "A1",      "A2",    "A3",    "A4",       "A5",         "A6",      "A7",      "A8",         "A9",      "E1",
      "E3",      "E4",    "E5",    "QM",       "QM2",        "R1",      "R2",      "R3",         "R4",      "R5"}},
    {"PageWelcome", {"Title", "Description", "L1", "L2"}},
    {"PageLicense", {"Title", "Description", "L1"}},
    {"PageSetup", {"Title", "Description", "LB1", "LB2", "Browse", "CB1", "CB2", "CB3", "CB3Hint", "CB4", "W1", "W3"}},
    {"PageAddons", {"Title", "Description", "L0", "L1", "L2", "CB1", "CB2", "CB3"}},
    {"PageIntegration", {"Title", "Description", "LB1", "LB2", "CB1", "CB2", "CB3", "CB4", "CB4Hint", "CB5"}},
    {"PageReadyToInstall", {"Title", "Description"}},
    {"PageInstall", {"Title", "Description", "L1"}},
    {"PageFinish", {"Title", "Description", "L1", "L2", "E1", "E2", "L3"}},
    {"PageUninstallParams", {"Title", "Description", "CB1", "CB2"}},
    {"PageUninstall", {"Title", "Description", "L1"}},
    {"PageUninstallFinish", {"Title", "Description", "L1", "L2", "E1", "E2"}},
};

// The reasons a destination is refused: the page says them in "PageSetup", the box of an /AUTO run in
// "Common" with the path.
const std::string kDestinationReasons[] = {
    U8(setup::kDestNotFullPath), U8(setup::kDestDriveRoot), U8(setup::kDestSystemFolder), U8(setup::kDestInsideWindows),
    U8(setup::kDestDevicePath), U8(setup::kDestStreamName), U8(setup::kDestAdminShare),
    // Not a refusal: the warning about a folder that non-administrators may change.
    "W4"};

// Each refusal key is added to both Common and PageSetup, because both places look up those texts.
std::map<std::string, std::vector<std::string>> ProgramKeys() {
  auto keys = kProgramKeys;
  for (const std::string& reason : kDestinationReasons) {
    keys["Common"].push_back(reason);
    keys["PageSetup"].push_back(reason);
  }
  return keys;
}

// Texts that go through Format, with the number of "%s" arguments they receive.
std::map<std::pair<std::string, std::string>, int> FormatTexts() {
  std::map<std::pair<std::string, std::string>, int> texts = {
      {{"Common", "E1"}, 1},     {{"Common", "E3"}, 1},     {{"Common", "E5"}, 3}, {{"Common", "R1"}, 1},
      {{"Common", "R2"}, 2},     {{"Common", "R4"}, 1},     {{"Common", "R5"}, 1}, {{"Common", "QM2"}, 1},
      {{"PageAddons", "L1"}, 1}, {{"PageAddons", "L2"}, 2},
  };
  // Every refusal text in Common takes one argument: the path.
  for (const std::string& reason : kDestinationReasons) texts[{"Common", reason}] = 1;
  return texts;
}

TEST(SampleLanguages, EveryFileHasTheSectionsAndKeysOfEnglish) {
  auto english = LoadIni(kSetup / "English.lng");
  const auto expected = KeysBySection(*english);
  for (const char* file : kLanguageFiles) {
    const std::string bytes = ReadBytes(kSetup / file);
    // Accepts a UTF-8 BOM (EF BB BF) or a UTF-16LE BOM (FF FE). rfind from position 0 matches only
    // at the start of the file.
    EXPECT_TRUE(bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0) << file << ": no BOM";
    // Each file needs the same sections with the same key sets as English. The values may differ.
    EXPECT_EQ(KeysBySection(*LoadIni(kSetup / file)), expected) << file;
  }
}

TEST(SampleLanguages, EnglishHoldsEveryTextTheProgramLooksUp) {
  auto english = LoadIni(kSetup / "English.lng");
  for (const auto& [section, keys] : ProgramKeys()) {
    for (const auto& key : keys) {
      String value;
      // A key that is present but empty fails just like a missing one.
      EXPECT_TRUE(english->ReadValue(dux::S(section), dux::S(key), value) && !value.empty()) << section << "/" << key;
    }
  }
}

// A '%' outside the format texts, or a '$' that starts no macro, would show up literally on screen.
TEST(SampleLanguages, FormatTextsAndMacrosAreWellFormed) {
  const std::vector<std::string> macros = {"$DEST",    "$TEMP",    "$LINK",      "$NAME",
                                           "$VERSION", "$DESKTOP", "$STARTMENU", "$PROGRAMS"};
  const auto formatTexts = FormatTexts();
  for (const char* file : kLanguageFiles) {
    auto ini = LoadIni(kSetup / file);
    for (const auto& [section, keys] : KeysBySection(*ini)) {
      // File holds metadata (name, language id, family) rather than display text, so it is
      // skipped.
      if (section == "File") continue;
      for (const auto& key : keys) {
        const std::string value = U8(ini->ReadString(dux::S(section), dux::S(key), u""));
        const auto format = formatTexts.find({section, key});
        const size_t percents = std::count(value.begin(), value.end(), '%');
        size_t args = 0;
        // Counts non-overlapping "%s". Requiring percents == args means every '%' must begin a
        // "%s". For example, "Copy %s to %s" gives args 2 and percents 2; "50%" gives args 0 and
        // percents 1, and fails.
        for (size_t p = value.find("%s"); p != std::string::npos; p = value.find("%s", p + 2)) ++args;
        const int wanted = format == formatTexts.end() ? 0 : format->second;
        EXPECT_TRUE(args == size_t(wanted) && percents == args) << file << " " << section << "/" << key;
        // Every '$' must begin one of the listed macros. compare at p checks only a prefix of the
        // value at that position.
        for (size_t p = value.find('$'); p != std::string::npos; p = value.find('$', p + 1)) {
          EXPECT_TRUE(std::any_of(macros.begin(), macros.end(),
                                  [&](const std::string& m) { return value.compare(p, m.size(), m) == 0; }))
              << file << " " << section << "/" << key;
        }
      }
    }
  }
}

TEST(SampleLanguages, DescriptionsFamiliesAndIcons) {
  struct Case {
    const char* file;
    int32_t langId;
    const char16_t* family;
  };
  // The Windows language identifier and the language family each file has to yield.
  const Case cases[] = {{"English.lng", 1033, u"EN"}, {"Russian.lng", 1049, u"RU"}, {"German.lng", 1031, u"DE"}};
  const std::string english = ReadBytes(kSetup / "English.lng");
  for (const auto& c : cases) {
    auto ini = LoadIni(kSetup / c.file);
    dux::TDUXLocalizationInfo info;
    std::string icon;
    // LangGetInfo fills info and the icon bytes from the file. ASSERT stops this test before the
    // icon is inspected if that fails.
    ASSERT_TRUE(dux::LangGetInfo(*ini, info, icon));
    EXPECT_EQ(info.LangId, c.langId) << c.file;
    EXPECT_FALSE(info.Name.empty()) << c.file;
    // An icon file: reserved 0, type 1, at least one image, and the 16-pixel image the dialog shows.
    ASSERT_GE(icon.size(), 6u + 16u) << c.file;
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4)) << c.file;
    EXPECT_GE(uint8_t(icon[4]), 1) << c.file;
    EXPECT_EQ(uint8_t(icon[6]), 16) << c.file;

    setup::TSetupLanguages languages;
    // LoadTexts gets English as the base plus the chosen file, and the family is read from the
    // result.
    dux::TDUXMemoryStream englishStream(english), chosen(ReadBytes(kSetup / c.file));
    languages.LoadTexts(englishStream, chosen, dux::S(c.file));
    EXPECT_EQ(languages.GetLanguageFamily(), c.family) << c.file;
  }
}

// Fixed folders for expanding the $ macros in script paths. GetDestPath is also the prefix that
// every component target has to start with.
struct SampleMacros : setup::ISetupMacroSource {
  String GetDestPath() const override { return u"C:\\Program Files\\VORN\\"; }
  String GetTempFolder() const override { return u"C:\\Temp\\"; }
  String GetHomePage() const override { return u"https://vorn.example.com/"; }
  String GetProductName() const override { return u"VORN"; }
  String GetFullVersion() const override { return u"5.40, 2024-11-18"; }
  String GetDesktopFolder() const override { return u"C:\\Users\\Public\\Desktop\\"; }
  String GetProgramsFolder() const override { return u"C:\\ProgramData\\Start Menu\\Programs\\"; }
  String GetProgramFilesFolder() const override { return u"C:\\Program Files\\"; }
};

class SampleScript : public testing::Test {
 protected:
  // Each test gets a script freshly loaded from Install.xml.
  void SetUp() override { script_.LoadFromBytes(ReadBytes(kSetup / "Install.xml")); }
  setup::TSetupScript script_;
};

TEST_F(SampleScript, ProductSettings) {
  const std::pair<const char16_t*, const char16_t*> settings[] = {{u"ProductName", u"VORN"},
                                                                  {u"ProductVersion", u"5.40"},
                                                                  {u"ProductVersionId", u"5402"},
                                                                  {u"ProductVersionNo", u"5.40.0.5402"},
                                                                  {u"BuildDate", u"2024-11-18"},
                                                                  {u"Publisher", u"VORN Software"},
                                                                  {u"HomePage", u"https://vorn.example.com/"}};
  // Each setting is compared exactly, so a different case or extra text fails.
  for (const auto& [name, value] : settings) EXPECT_EQ(script_.GetSetting(name), value) << U8(name);
}

// For each family: a licence in the setup folder, and components whose package entries exist, whose
// targets lie in the program folder, and no two of which write the same target.
TEST_F(SampleScript, EveryFamilyFindsItsLicenceAndFiles) {
  const SampleMacros macros;
  for (const char16_t* family : {u"EN", u"RU", u"DE"}) {
    const setup::TSetupScriptFile* licence = nullptr;
    // Find fills licence for the family. ASSERT ends the test before licence is used if none was
    // found.
    ASSERT_TRUE(script_.License.Find(family, licence));
    EXPECT_TRUE(fs::is_regular_file(InFolder(kSetup, licence->Name))) << U8(licence->Name);
    EXPECT_EQ(licence->Name, u"License_" + String(family) + u".rtf");

    std::set<String> targets;
    for (size_t i = 0; i < script_.Components.Count(); ++i) {
      const auto& entry = script_.Components.Items(i);
      // An entry with no family belongs to every family. Any other entry belongs only to the
      // family that matches it under SameText.
      if (!entry.LangFamily.empty() && !dux::SameText(entry.LangFamily, family)) continue;
      const String entryName = entry.GetValue();
      // GetValue is the entry's name in the package, looked up in the build-supplied set or under
      // product. Name is the target path it installs to.
      EXPECT_TRUE(kBuiltProductFiles.count(U8(entryName)) || fs::is_regular_file(InFolder(kProduct, entryName)))
          << U8(entryName);
      const String target = setup::ExpandPath(entry.Name, macros);
      EXPECT_EQ(target.rfind(macros.GetDestPath(), 0), 0u) << U8(target);
      // Targets are uppercased before insertion, so two entries that differ only in case count as
      // a clash. insert's second is false for a duplicate.
      EXPECT_TRUE(targets.insert(dux::UpperCase(target)).second) << U8(target);
    }
  }
}

TEST_F(SampleScript, EveryProductFileIsInstalled) {
  std::set<std::string> used;
  for (size_t i = 0; i < script_.Components.Count(); ++i) {
    std::string name = U8(script_.Components.Items(i).GetValue());
    std::replace(name.begin(), name.end(), '\\', '/');
    used.insert(name);
  }
  // The reverse of the check above: every regular file under product must be named by some
  // component. The comparison uses relative paths with forward slashes.
  for (const auto& f : fs::recursive_directory_iterator(kProduct)) {
    if (f.is_regular_file()) EXPECT_TRUE(used.count(fs::relative(f.path(), kProduct).generic_string())) << f.path();
  }
}

TEST_F(SampleScript, ActionsAndShortcuts) {
  auto english = LoadIni(kSetup / "English.lng");
  ASSERT_GT(script_.Actions.Count(), 0u);
  for (size_t i = 0; i < script_.Actions.Count(); ++i) {
    String caption;
    // Each action's value is a key in PageFinish that has to hold a non-empty caption.
    EXPECT_TRUE(english->ReadValue(u"PageFinish", script_.Actions.Items(i).GetValue(), caption) && !caption.empty());
  }
  ASSERT_GT(script_.Shortcuts.Count(), 0u);
  for (size_t i = 0; i < script_.Shortcuts.Count(); ++i) {
    const auto& s = script_.Shortcuts.Items(i);
    const String upper = dux::UpperCase(s.Name);
    EXPECT_TRUE(upper.find(u"$DESKTOP") != String::npos || upper.find(u"$STARTMENU") != String::npos) << U8(s.Name);
    EXPECT_EQ(s.Value.rfind(u"$DEST\\", 0), 0u) << U8(s.Value);
  }
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  // Reads a big-endian 32-bit number at the given offset, as PNG stores its numbers.
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  // Needs at least 24 bytes: the 8-byte signature, a 4-byte length, the IHDR type at 12, then the
  // width at 16 and the height at 20. Anything else yields {0, 0}, which no expected size equals.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 || png.compare(12, 4, "IHDR") != 0) return {};
  return {be32(16), be32(20)};
}

TEST(SampleSetupFiles, WizardPicturesAndAddons) {
  // Twice the size the wizard shows them at 96 DPI, so that they stay sharp up to 192 DPI.
  const std::pair<const char*, std::pair<uint32_t, uint32_t>> pictures[] = {{"header.png", {1280, 106}},
                                                                            {"header_dark.png", {1280, 106}},
                                                                            {"wizard_light.png", {376, 870}},
                                                                            {"wizard_dark.png", {376, 870}}};
  for (const auto& [name, size] : pictures) EXPECT_EQ(PngSize(ReadBytes(kSetup / name)), size) << name;

  dux::TDUXStringList addons;
  dux::TDUXMemoryStream stream(ReadBytes(kSetup / "addons.ini"));
  addons.LoadFromStream(stream);
  for (const char16_t* key : {u"P1", u"P2", u"P3", u"L0", u"L1", u"L2"}) EXPECT_FALSE(addons.Values(key).empty());
  // Equal find and rfind means CL holds "%s" at most once. The next line requires it at least
  // once.
  EXPECT_EQ(addons.Values(u"CL").find(u"%s"), addons.Values(u"CL").rfind(u"%s"));
  EXPECT_NE(addons.Values(u"CL").find(u"%s"), String::npos);
  // P4 names a file that the build adds, not one in the setup folder.
  EXPECT_TRUE(kBuiltSetupFiles.count(U8(addons.Values(u"P4"))));
  // I0 names a PNG under setup, and a width above zero shows its header was read.
  EXPECT_GT(PngSize(ReadBytes(InFolder(kSetup, addons.Values(u"I0")))).first, 0u);
  EXPECT_EQ(addons.Values(u"L1"), u"условия использования");  // read as UTF-8 through its BOM
}

}  // namespace

/*
 * Tests TSetupResources over in-memory packages built by PackageBytes and a fake session. They
 * cover which package answers a name, the background product package, construction errors,
 * decoding by byte-order mark, macros and folders, and the language and licence choice.
 */
#include "core/setup_resources.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"
#include "core/setup_resources_test_support.h"

namespace setup {
namespace {

using testing::FakeResourcesSession;
using testing::PackageBytes;

// Values in TSetupFolders field order: common desktop, Program Files, programs, user desktop,
// temp, Windows, profile, documents.
TSetupFolders TestFolders() {
  return {u"C:\\Users\\Public\\Desktop\\",
          u"C:\\Program Files\\",
          u"C:\\ProgramData\\Programs\\",
          u"C:\\Users\\me\\Desktop\\",
          u"C:\\Temp\\",
          u"C:\\Windows\\",
          u"C:\\Users\\me\\",
          u"C:\\Users\\me\\Documents\\"};
}

// Builds with the constructor that reads the product package at once, so a bad product package
// fails here.
std::unique_ptr<TSetupResources> MakeResources(const std::string& setup, const std::string& product,
                                               ISetupSession& session) {
  // The streams end with this function; the constructor has read them by then.
  dux::TDUXMemoryStream setupSource(setup), productSource(product);
  return std::make_unique<TSetupResources>(setupSource, productSource, TestFolders(), session);
}

// Licence entries for the EN and RU families, which the licence tests choose between.
const char kScript[] =
    "<setup><setup><license><File name='License_EN.rtf' lang-family='EN'/>"
    "<File name='License_RU.rtf' lang-family='RU'/></license></setup></setup>";

TEST(SetupResources, ProductPackageShadowsSetupPackage) {
  FakeResourcesSession session;
  auto res = MakeResources(PackageBytes({{u"Install.xml", kScript}, {u"readme.txt", "setup"}, {u"a.txt", "A"}}),
                           PackageBytes({{u"README.TXT", "product"}, {u"Uninstall.ini", ""}}), session);
  // Both packages hold the readme under different case. The product package wins, and names match
  // regardless of case.
  EXPECT_EQ(res->GetStream(u"readme.txt")->ReadToEnd(), "product");
  EXPECT_EQ(res->GetStream(u"A.TXT")->ReadToEnd(), "A");
  // Only the product package is searched here, so the setup package's a.txt is not found.
  EXPECT_TRUE(res->ProductPackageHasFile(u"uninstall.ini"));
  EXPECT_FALSE(res->ProductPackageHasFile(u"a.txt"));
  try {
    res->GetStream(u"missing.png");
    ADD_FAILURE() << "no exception";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"missing.png\" file in setup archive");
  }
}

// The installer's product package is read on a thread of its own: the script, the language files and the
// pictures come from the setup package meanwhile, the run is an installation without waiting, and a
// corrupted product package shows only where it is needed, with its own error.
TEST(SetupResources, ProductPackageReadInTheBackground) {
  FakeResourcesSession session;
  const std::string setup = PackageBytes({{u"Install.xml", kScript}, {u"English.lng", "[Common]"}});
  const std::string product = PackageBytes({{u"VORN.exe", "program"}});
  std::string corrupted = product;
  // Flipping bits in the middle byte makes reading the package raise ESetupPackageReadError.
  corrupted[corrupted.size() / 2] ^= 0x55;
  for (const bool whole : {true, false}) {
    dux::TDUXMemoryStream setupSource(setup);
    TSetupResources res(setupSource, std::make_unique<dux::TDUXMemoryStream>(whole ? product : corrupted),
                        TestFolders(), session);
    // False even for the corrupted package: with a background product package, the mode is known
    // without waiting.
    EXPECT_FALSE(res.IsUninstallation());
    EXPECT_EQ(res.GetStream(u"english.lng")->ReadToEnd(), "[Common]");
    if (whole) {
      EXPECT_NO_THROW(res.WaitForProductPackage());
      EXPECT_EQ(res.GetStream(u"VORN.exe")->ReadToEnd(), "program");
    } else {
      EXPECT_THROW(res.WaitForProductPackage(), ESetupPackageReadError);
      EXPECT_THROW(res.GetStream(u"VORN.exe"), ESetupPackageReadError);  // every time it is asked
      // The product package never finished loading, so files the setup package holds still come
      // from it.
      EXPECT_EQ(res.GetStream(u"English.lng")->ReadToEnd(), "[Common]");
    }
  }
}

TEST(SetupResources, ConstructionFailures) {
  FakeResourcesSession session;
  const std::string good = PackageBytes({{u"Install.xml", kScript}});
  try {
    // Neither package holds Install.xml, so the constructor's script load raises.
    MakeResources(PackageBytes({{u"English.lng", ""}}), PackageBytes({}), session);
    ADD_FAILURE() << "no exception";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Install.xml\" file in setup archive");
  }
  std::string corrupted = good;
  corrupted[corrupted.size() / 2] ^= 0x55;
  // The product package is read in the constructor here, so corruption shows at construction.
  EXPECT_THROW(MakeResources(good, corrupted, session), ESetupPackageReadError);
  // Replacing the first four bytes of the setup package also makes it unreadable.
  EXPECT_THROW(MakeResources("IPK4" + good.substr(4), good, session), ESetupPackageReadError);
  // The script may come from the product package too.
  EXPECT_NO_THROW(MakeResources(PackageBytes({}), good, session));
}

TEST(SetupResources, GetStringsDecodesByByteOrderMark) {
  struct Case {
    const char* name;
    std::string bytes;
    dux::String first;
  };
  const Case cases[] = {
      {"utf8",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\nline 2\r\n",
       u"caf\u00E9"},
      {"utf16le",
       std::string("\xFF\xFE"
                   "c\0a\0f\0\xE9\0\n\0x\0",
                   14),
       u"caf\u00E9"},
      {"utf16be", std::string("\xFE\xFF\0c\0a\0f\0\xE9\0\n\0x", 14), u"caf\u00E9"},
      {"ansi", "caf\xE9\nx", dux::DecodeAnsi("caf\xE9")},
  };
  FakeResourcesSession session;
  for (const Case& c : cases) {
    auto res =
        MakeResources(PackageBytes({{u"Install.xml", kScript}, {u"list.txt", c.bytes}}), PackageBytes({}), session);
    const auto lines = res->GetStrings(u"list.txt");
    // Two lines in each case: a final line break adds no empty third line.
    ASSERT_EQ(lines->Count(), 2) << c.name;
    EXPECT_EQ(lines->Strings(0), c.first) << c.name;
  }
}

TEST(SetupResources, MacrosAndFolders) {
  FakeResourcesSession session;
  session.destPath = u"C:\\Apps\\";
  auto res = MakeResources(PackageBytes({{u"Install.xml", kScript}}), PackageBytes({}), session);
  // $DEST already ends with a backslash, so the file name follows it directly.
  EXPECT_EQ(res->ExpandMacros(u"$DEST$NAME.exe"), u"C:\\Apps\\VORN.exe");
  // $STARTMENU gives the programs folder and $PROGRAMS the Program Files folder. The literal
  // backslash-n in the text becomes a CR LF pair.
  EXPECT_EQ(res->ExpandMacros(u"$TEMP|$LINK|$VERSION|$DESKTOP|$STARTMENU|$PROGRAMS\\n"),
            u"C:\\Temp\\|https://vorn.example/|5.40, 2026-12-01|C:\\Users\\Public\\Desktop\\|"
            u"C:\\ProgramData\\Programs\\|C:\\Program Files\\\r\n");
  // The doubled backslash left after $DEST is collapsed, so both spellings give the same path.
  EXPECT_EQ(res->ExpandPath(u"$DEST\\Skins\\"), res->ExpandPath(u"$DESTSkins\\"));
  // The < and > characters are dropped, and so is the trailing dot.
  EXPECT_EQ(res->ExpandPath(u"C:\\a<b>\\c."), u"C:\\ab\\c");
  EXPECT_EQ(res->ProgramFilesX86Folder(), u"C:\\Program Files (x86)\\");
  // Without a trailing backslash, the suffix is appended directly.
  EXPECT_EQ(ProgramFilesX86Of(u"D:\\Programs"), u"D:\\Programs (x86)\\");
}

TEST(SetupResources, LanguagesTextsAndLicence) {
  FakeResourcesSession session;
  session.unattended = true;
  session.destPath = u"C:\\Apps\\";
  auto res = MakeResources(
      PackageBytes({{u"Install.xml", kScript},
                    {u"Russian.lng", "[File]\r\nName=Russian\r\nLangId=0\r\nFamily=RU\r\n[Common]\r\nA1=Ru\r\n"},
                    {u"English.lng",
                     "[File]\r\nName=English\r\nLangId=1033\r\n[Common]\r\nA1=Copying to $DEST\r\nA2=Only English\r\n"},
                    {u"License_EN.rtf", "{\\rtf1 EN}"},
                    {u"notes.lng.bak", ""}}),
      PackageBytes({{u"License_RU.rtf", "{\\rtf1 RU}"}}), session);
  // Only .lng files are listed, English.lng first; notes.lng.bak is left out.
  EXPECT_EQ(res->Languages().Text(), u"English.lng\r\nRussian.lng\r\n");
  EXPECT_EQ(res->GetText(u"Common", u"A1"), u"");  // no texts before the choice

  // Unattended: the default choice, English (United States), as no file declares another language.
  res->InitializeLanguages();
  EXPECT_EQ(res->LanguageName(), u"English");
  // A1 comes from English, the chosen file, and its $DEST is expanded through the session's
  // destination.
  EXPECT_EQ(res->GetText(u"Common", u"A1"), u"Copying to C:\\Apps\\");
  EXPECT_EQ(res->GetLanguageFamily(), u"EN");
  // The EN licence comes from the setup package; the RU one in the product package is not chosen.
  EXPECT_EQ(res->GetLicenseStream()->ReadToEnd(), "{\\rtf1 EN}");
}

TEST(SetupResources, NoLicenceForTheFamilyNorForEnglish) {
  FakeResourcesSession session;
  session.unattended = true;
  auto res = MakeResources(
      PackageBytes({{u"Install.xml", "<s><setup><license><File name='L.rtf' lang-family='DE'/></license></setup></s>"},
                    {u"English.lng", "[File]\r\nLangId=1033\r\n"}}),
      PackageBytes({}), session);
  res->InitializeLanguages();
  // The script names only a DE licence, so neither the family EN nor the English fallback finds
  // one.
  EXPECT_EQ(res->GetLicenseStream(), nullptr);
}

}  // namespace
}  // namespace setup

/*
 * Tests file lookup across the two packages, and how language files are listed, chosen and loaded
 * from them. MakePackage builds a real package in memory from name and content pairs, so each test
 * also runs the package builder and reader.
 */
#include "core/setup_package_stream.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"
#include "core/setup_languages.h"

namespace setup {
namespace {

using dux::String;

std::unique_ptr<TSetupPackageReader> MakePackage(const std::vector<std::pair<String, std::string>>& files) {
  TSetupPackageBuilder builder(kSetupPackageKey);
  for (const auto& [name, bytes] : files) {
    dux::TDUXMemoryStream content(bytes);
    builder.Add(content, name);
  }
  dux::TDUXMemoryStream package;
  builder.Commit(package, 0);
  package.SetPosition(0);
  // The rewind above lets the reader start at the first byte the commit wrote.
  return std::make_unique<TSetupPackageReader>(package);
}

TEST(PackageStream, ProductPackageShadowsSetupPackage) {
  auto product = MakePackage({{u"Install.xml", "product"}, {u"VORN.exe", "exe"}});
  auto setup = MakePackage({{u"install.XML", "setup"}, {u"English.lng", "[Common]"}});
  // Lookup ignores case: "INSTALL.xml" finds the product's "Install.xml" before the setup
  // package's "install.XML".
  EXPECT_EQ(GetPackageStream(*product, *setup, u"INSTALL.xml")->ReadToEnd(), "product");
  // A name that only the setup package holds falls through to it.
  EXPECT_EQ(GetPackageStream(*product, *setup, u"english.lng")->ReadToEnd(), "[Common]");
  try {
    GetPackageStream(*product, *setup, u"Deutsch.lng");
    ADD_FAILURE() << "no exception";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Deutsch.lng\" file in setup archive");
  }
}

TEST(PackageStream, LanguagesComeFromTheSetupPackage) {
  auto product = MakePackage({{u"Product.lng", "[File]\r\nName=Product\r\nLangId=1031\r\n"},
                              {u"English.lng", "[Common]\r\nA1=Shadowed English\r\n"}});
  auto setup = MakePackage({{u"Lang10.lng", "[File]\r\nName=Ten\r\nLangId=1049\r\n"},
                            {u"English.lng", "[File]\r\nName=English\r\nLangId=1033\r\n[Common]\r\nA1=English\r\n"},
                            {u"Install.xml", "<x/>"},
                            {u"Lang9.LNG", "[File]\r\nName=Nine\r\nLangId=1036\r\n"},
                            {u"old.lng.bak", "[File]\r\nName=Old\r\nLangId=1031\r\n"}});
  dux::TDUXStringList languages;
  TSetupLanguages::BuildLanguageList(*setup, languages);
  // Only names ending in .lng, in any case, are listed, and only from the setup package, so
  // Install.xml and old.lng.bak are left out.
  EXPECT_EQ(languages.Text(), u"English.lng\r\nLang9.LNG\r\nLang10.lng\r\n");

  const auto extract = TSetupLanguages::SetupPackageExtractor(*setup);
  // 1036 matches the LangId that Lang9.LNG declares.
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, extract, 1036), u"Lang9.LNG");
  // Product.lng declares 1031 but is not in the setup package, nor is old.lng.bak a language.
  EXPECT_EQ(TSetupLanguages::DefaultFileName(languages, extract, 1031), u"English.lng");

  // The texts take English.lng the way every file is looked up: the product package first.
  TSetupLanguages texts;
  texts.LoadTexts(
      [&](dux::StringView name) -> std::unique_ptr<dux::TDUXStream> {
        return GetPackageStream(*product, *setup, name);
      },
      u"Lang9.LNG");
  // The language name is the chosen file name without its extension.
  EXPECT_EQ(texts.LanguageName(), u"Lang9");
  // A1 comes from the product's English.lng, which shadows the setup package's copy, while
  // File/Name comes from Lang9.LNG, so the texts combine English.lng with the chosen file.
  EXPECT_EQ(texts.Texts().ReadString(u"Common", u"A1", u""), u"Shadowed English");
  EXPECT_EQ(texts.Texts().ReadString(u"File", u"Name", u""), u"Nine");
  // An unknown name reaches GetPackageStream, and its failure passes out of LoadTexts.
  EXPECT_THROW(texts.LoadTexts(
                   [&](dux::StringView name) -> std::unique_ptr<dux::TDUXStream> {
                     return GetPackageStream(*product, *setup, name);
                   },
                   u"Missing.lng"),
               EInstallerInstallError);
}

}  // namespace
}  // namespace setup

/*
 * Checks the GUID text and how WriteConfig builds a new VORN.ini, rewrites an existing one and
 * fails on a path it cannot write.
 */
#include "product/action_config.h"

#include <gtest/gtest.h>

#include "dux/exception.h"
#include "dux/ini_file.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::TempTree;

// Registry GUID text is 38 characters: braces around 32 upper-case hex digits and 4 dashes; the
// dashes sit at 9, 14, 19 and 24, one past the 8-4-4-4 groups because of the opening brace.
bool IsGuidText(const dux::String& text) {
  if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char16_t c = text[i];
    if (dash ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

TEST(TSetupActionConfig, NewGuidsAreRegistryTextAndDiffer) {
  const dux::String a = NewGuidText();
  const dux::String b = NewGuidText();
  EXPECT_TRUE(IsGuidText(a)) << dux::ToUtf8(a);
  EXPECT_TRUE(IsGuidText(b)) << dux::ToUtf8(b);
  EXPECT_NE(a, b);
}

TEST(TSetupActionConfig, WritesANewFileInUtf16WithSystemLast) {
  TempTree tree;
  dux::TDUXIniFile settings;
  settings.LoadFromText(
      u"[Common]\r\nRemoveBackups=1\r\n[Integration]\r\nShortcutDesktop=1\r\nAssociateWithFiles=0\r\n");
  const dux::String file = tree.Path("VORN.ini");
  TSetupActionConfig::WriteConfig(file, settings, u"German", false, 5402);

  const std::string bytes = tree.Read("VORN.ini");
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the UTF-16 LE byte-order mark, which a new file gets.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
  dux::TDUXIniFile config(file);
  ASSERT_EQ(config.SectionCount(), 2);
  EXPECT_EQ(config.SectionNames(0), u"Integration");
  // Only Integration is taken from the settings; their Common section is left out.
  EXPECT_EQ(config.ReadSectionText(u"Integration"), u"ShortcutDesktop=1\r\nAssociateWithFiles=0\r\n");
  EXPECT_EQ(config.SectionNames(1), u"System");
  const dux::String system = config.ReadSectionText(u"System");
  EXPECT_TRUE(IsGuidText(config.ReadString(u"System", u"ID", u"")));
  // The ID differs each run, so only what follows its closing brace is compared, and ID must be
  // the section's first key.
  EXPECT_EQ(system.substr(system.find(u"}") + 1), u"\r\nDefaultLang=German.lng\r\nUserMode=1\r\nVersion=5402\r\n");
  EXPECT_EQ(system.rfind(u"ID=", 0), 0u);
}

TEST(TSetupActionConfig, RewritesAnInstalledFileKeepingItsOtherSectionsAndEncoding) {
  TempTree tree;
  tree.File("VORN.ini",
            "[System]\r\nID={OLD}\r\nVersion=5300\r\nObsolete=1\r\n[Player]\r\nVolume=80\r\n"
            "[Integration]\r\nShortcutDesktop=1\r\nOld=1\r\n");
  dux::TDUXIniFile settings;  // no integration choices: the section ends up empty
  const dux::String file = tree.Path("VORN.ini");
  TSetupActionConfig::WriteConfig(file, settings, u"English", true, 5402);

  EXPECT_NE(tree.Read("VORN.ini").substr(0, 2), std::string("\xFF\xFE"));  // still ANSI
  dux::TDUXIniFile config(file);
  ASSERT_EQ(config.SectionCount(), 2);
  // The emptied Integration section is gone, the untouched Player section stays first and System
  // moves to the end.
  EXPECT_EQ(config.SectionNames(0), u"Player");
  EXPECT_EQ(config.ReadString(u"Player", u"Volume", u""), u"80");
  EXPECT_EQ(config.SectionNames(1), u"System");
  EXPECT_NE(config.ReadString(u"System", u"ID", u""), u"{OLD}");
  // System is rewritten whole, so a key of the old one does not survive.
  EXPECT_FALSE(config.ValueExists(u"System", u"Obsolete"));
  EXPECT_EQ(config.ReadString(u"System", u"UserMode", u""), u"0");
  EXPECT_EQ(config.ReadString(u"System", u"DefaultLang", u""), u"English.lng");
}

// A configuration that cannot be written must not pass for a finished installation.
TEST(TSetupActionConfig, AFileThatCannotBeWrittenRaises) {
  TempTree tree;
  // A folder named like the file makes the save fail.
  tree.Dir("VORN.ini");
  dux::TDUXIniFile settings;
  EXPECT_THROW(TSetupActionConfig::WriteConfig(tree.Path("VORN.ini"), settings, u"English", false, 1),
               dux::EFCreateError);
}

}  // namespace
}  // namespace setup::vorn

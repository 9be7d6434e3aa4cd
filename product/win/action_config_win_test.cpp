// The configuration action in a session: VORN.ini in the program folder from the session's choices.
#include <gtest/gtest.h>

#include "dux/ini_file.h"
#include "product/action_config.h"
#include "product/product_session_test_support.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::ProductSession;
using testing::TempTree;

TEST(TSetupActionConfigWin, WritesVornIniFromTheSession) {
  const struct {
    bool portable;
    const char16_t* userMode;
  } cases[] = {{false, u"1"}, {true, u"0"}};
  for (const auto& c : cases) {
    TempTree tree;
    ProductSession session(u"");
    session.setup->SetDestPath(tree.Folder("Apps X/VORN"));
    session.setup->SetOption(soPortable, c.portable);
    // These two keys are expected back in VORN.ini's Integration section unchanged and in this
    // order.
    session.setup->Settings().WriteString(u"Integration", u"ShortcutDesktop", u"1");
    session.setup->Settings().WriteString(u"Integration", u"RegisterContextMenu", u"0");
    // The program folder exists before Run, as it does after the files are unpacked.
    tree.Dir("Apps X/VORN");

    TSetupActionConfig action(*session.setup);
    action.Run();

    dux::TDUXIniFile config(tree.Path("Apps X/VORN/VORN.ini"));
    EXPECT_EQ(config.ReadSectionText(u"Integration"), u"ShortcutDesktop=1\r\nRegisterContextMenu=0\r\n");
    EXPECT_EQ(config.ReadString(u"System", u"ID", u"").size(), 38u);
    EXPECT_EQ(config.ReadString(u"System", u"DefaultLang", u""), u"English.lng");
    EXPECT_EQ(config.ReadString(u"System", u"UserMode", u""), c.userMode);
    EXPECT_EQ(config.ReadString(u"System", u"Version", u""), u"5402");
    // The System section must be the last section of the file.
    EXPECT_EQ(config.SectionNames(config.SectionCount() - 1), u"System");
  }
}

}  // namespace
}  // namespace setup::vorn

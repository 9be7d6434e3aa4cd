#include "core/setup_users.h"

#include <gtest/gtest.h>

#include <vector>

namespace setup {

using dux::String;
namespace {

TEST(SetupUsers, ProfileRules) {
  EXPECT_EQ(ProfileUserName(u"C:\\Users\\User1"), u"User1");
  EXPECT_EQ(ProfileUserName(u"C:\\Users\\User1\\\\"), u"User1");
  EXPECT_EQ(ProfileUserName(u"User1"), u"User1");
  EXPECT_EQ(ProfileUserName(u""), u"");

  EXPECT_EQ(ReplaceUserProfile(u"%USERPROFILE%\\AppData\\Roaming", u"C:\\Users\\User1"),
            u"C:\\Users\\User1\\AppData\\Roaming");
  EXPECT_EQ(ReplaceUserProfile(u"%userprofile%\\a;%UserProfile%", u"C:\\U"), u"C:\\U\\a;C:\\U");
  EXPECT_EQ(ReplaceUserProfile(u"%APPDATA%\\x %USERPROFILE", u"C:\\U"), u"%APPDATA%\\x %USERPROFILE");
  EXPECT_EQ(ReplaceUserProfile(u"D:\\Roaming", u"C:\\U"), u"D:\\Roaming");

  EXPECT_TRUE(IsBackupProfileKey(u"S-1-5-21-1000.bak"));
  EXPECT_TRUE(IsBackupProfileKey(u"S-1-5-21-1000.BAK"));
  EXPECT_FALSE(IsBackupProfileKey(u"S-1-5-21-1000"));
  EXPECT_FALSE(IsBackupProfileKey(u"S-1-5-21-1000.bak2"));
}

TEST(SetupUsers, AHandlerStandsInForTheMachinesList) {
  TSetupUsers::SetPopulateHandler([](const TSetupUserProc& proc) {
    proc(u"User1", u"C:\\Users\\User1\\AppData\\Roaming");
    proc(u"User2", u"D:\\Roaming");
  });
  std::vector<String> seen;
  TSetupUsers::Populate([&](const String& name, const String& path) { seen.push_back(name + u"=" + path); });
  TSetupUsers::SetPopulateHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<String>{u"User1=C:\\Users\\User1\\AppData\\Roaming", u"User2=D:\\Roaming"}));

  // The machine's list always starts with the current user, whose folder ends with a separator.
  std::vector<String> paths;
  TSetupUsers::Populate([&](const String&, const String& path) { paths.push_back(path); });
  ASSERT_FALSE(paths.empty());
  EXPECT_TRUE(paths[0].back() == u'\\' || paths[0].back() == u'/');
}

}  // namespace
}  // namespace setup

#include "core/setup_users.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/setup_test_support.h"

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

TEST(SetupUsers, TheMachinesListStartsWithTheCurrentUser) {
  // Its folder ends with a separator.
  std::vector<String> paths;
  TSetupUsers::Populate([&](const String&, const String& path) { paths.push_back(path); });
  ASSERT_FALSE(paths.empty());
  EXPECT_TRUE(paths[0].back() == u'\\' || paths[0].back() == u'/');
}

// The session walks the users it was given; what a test leaves empty is the machine's.
TEST(SetupSystem, ASessionTakesTheUsersItIsGivenAndTheMachinesOtherwise) {
  TSetupSystem given;
  given.PopulateUsers = [](const TSetupUserProc& proc) {
    proc(u"User1", u"C:\\Users\\User1\\AppData\\Roaming");
    proc(u"User2", u"D:\\Roaming");
  };
  testing::SessionFixture f(u"", {}, given);
  std::vector<String> seen;
  f.setup->System().PopulateUsers([&](const String& name, const String& path) { seen.push_back(name + u"=" + path); });
  EXPECT_EQ(seen, (std::vector<String>{u"User1=C:\\Users\\User1\\AppData\\Roaming", u"User2=D:\\Roaming"}));
  EXPECT_TRUE(f.setup->System().AskFileInUse);  // the machine's question
  EXPECT_TRUE(testing::SessionFixture(u"").setup->System().PopulateUsers);
}

}  // namespace
}  // namespace setup

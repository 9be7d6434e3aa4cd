/*
 * Tests the portable profile rules directly, checks that the machine's user list starts with the
 * current user as the environment describes it, and checks that a session walks the users it is
 * given while keeping the machine's other system procedures.
 */
#include "core/setup_users.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/setup_test_support.h"
#include "dux/case_map.h"

namespace setup {

using dux::String;
namespace {

TEST(SetupUsers, ProfileRules) {
  EXPECT_EQ(ProfileUserName(u"C:\\Users\\User1"), u"User1");
  // Several trailing backslashes are all skipped before the name is taken.
  EXPECT_EQ(ProfileUserName(u"C:\\Users\\User1\\\\"), u"User1");
  EXPECT_EQ(ProfileUserName(u"User1"), u"User1");
  // Empty input leaves begin and end at 0, so the name is empty.
  EXPECT_EQ(ProfileUserName(u""), u"");

  EXPECT_EQ(ReplaceUserProfile(u"%USERPROFILE%\\AppData\\Roaming", u"C:\\Users\\User1"),
            u"C:\\Users\\User1\\AppData\\Roaming");
  EXPECT_EQ(ReplaceUserProfile(u"%userprofile%\\a;%UserProfile%", u"C:\\U"), u"C:\\U\\a;C:\\U");
  // Other variables stay, and a token without its closing percent sign is not matched.
  EXPECT_EQ(ReplaceUserProfile(u"%APPDATA%\\x %USERPROFILE", u"C:\\U"), u"%APPDATA%\\x %USERPROFILE");
  EXPECT_EQ(ReplaceUserProfile(u"D:\\Roaming", u"C:\\U"), u"D:\\Roaming");

  EXPECT_TRUE(IsBackupProfileKey(u"S-1-5-21-1000.bak"));
  EXPECT_TRUE(IsBackupProfileKey(u"S-1-5-21-1000.BAK"));
  EXPECT_FALSE(IsBackupProfileKey(u"S-1-5-21-1000"));
  // The extension must end the name.
  EXPECT_FALSE(IsBackupProfileKey(u"S-1-5-21-1000.bak2"));
}

// What the environment says of the current user: on Windows USERPROFILE and APPDATA, elsewhere HOME and
// the settings folder below it. Read apart from the code under test.
std::pair<String, String> CurrentUserFromEnvironment() {
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? dux::FromUtf8(value) : String();
  };
  // Both variables must be set to take the Windows form; APPDATA gets the trailing backslash that
  // the Windows list adds.
  if (!env("USERPROFILE").empty() && !env("APPDATA").empty())
    return {ProfileUserName(env("USERPROFILE")), env("APPDATA") + u"\\"};
  const String config = env("XDG_CONFIG_HOME");
  // Otherwise HOME with "/.config" below it, or XDG_CONFIG_HOME when set, each with a slash
  // appended.
  return {ProfileUserName(env("HOME")), (config.empty() ? env("HOME") + u"/.config" : config) + u"/"};
}

TEST(SetupUsers, TheMachinesListStartsWithTheCurrentUser) {
  std::vector<std::pair<String, String>> users;
  TSetupUsers::Populate([&](const String& name, const String& path) { users.emplace_back(name, path); });
  ASSERT_FALSE(users.empty());
  const auto expected = CurrentUserFromEnvironment();
  // An empty name here means the environment described no user, so the comparison below would
  // prove nothing.
  ASSERT_FALSE(expected.first.empty());
  EXPECT_EQ(dux::ToUtf8(users[0].first), dux::ToUtf8(expected.first));
  // Paths are compared without regard to case.
  EXPECT_TRUE(dux::SameText(users[0].second, expected.second))
      << dux::ToUtf8(users[0].second) << " != " << dux::ToUtf8(expected.second);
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
  // A fixture given no users still has the machine's procedure.
  EXPECT_TRUE(testing::SessionFixture(u"").setup->System().PopulateUsers);
}

}  // namespace
}  // namespace setup

#include "product/setup_profile_info.h"

#include <gtest/gtest.h>

#include "core/setup_users.h"
#include "product/product_session_test_support.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::ProductSession;
using testing::TempTree;

// Creates the folder exactly as the program spells it (natively its backslashes are part of a name).
void MakeDir(const dux::String& path) { testing::fs::create_directories(testing::fs::path(dux::ToUtf8(path))); }

TSetupSystem UsersOf(std::function<void(const TSetupUserProc&)> populate) {
  TSetupSystem system;
  system.PopulateUsers = std::move(populate);
  return system;
}

struct ProfileCase {
  const char* name;
  int32_t installedVersion;
  const char16_t* oldFolder;  // below each user's application-data folder
};

class ProfileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.setup->SetDestPath(tree_.Folder("P"));
    dest_ = session_.setup->DestPath();
  }

  void Install(int32_t version) {
    session_.product->installed[dest_] = {true, false, version};
    session_.product->LoadInstalled();
  }

  TempTree tree_;
  std::function<void(const TSetupUserProc&)> users_;  // the machine's users as a test sets them
  ProductSession session_{u"", false, {}, UsersOf([this](const TSetupUserProc& proc) {
                            if (users_) users_(proc);
                          })};
  dux::String dest_;
};

TEST_F(ProfileListTest, PortableHasOneSingleUserProfileInTheProgramFolder) {
  session_.setup->SetOption(soPortable, true);
  TSetupProfileInfoList none;
  none.Populate(*session_.setup);
  EXPECT_EQ(none.Count(), 0);  // no profile folder yet

  MakeDir(dest_ + u"Profile\\");
  TSetupProfileInfoList list;
  list.Populate(*session_.setup);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).UserName, u"SingleUser");
  EXPECT_EQ(list.Items(0).OldPath, dest_ + u"Profile\\");
  EXPECT_EQ(list.Items(0).NewPath, dest_ + u"Profile\\");
}

TEST_F(ProfileListTest, PerUserProfilesFollowTheUsersAndTheGeneration) {
  const dux::String a = tree_.Folder("Users/A"), b = tree_.Folder("Users/B");
  users_ = [&](const TSetupUserProc& proc) {
    proc(u"A", a);
    proc(u"B", b);
  };
  const ProfileCase cases[] = {{"generation 3", 3500, u"VORN3\\"}, {"generation 5", 5300, u"VORN\\"}};
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.installedVersion);
    MakeDir(a + c.oldFolder);  // B has no profile folder and gets no entry
    TSetupProfileInfoList list;
    list.Populate(*session_.setup);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).UserName, u"A");
    EXPECT_EQ(list.Items(0).OldPath, a + c.oldFolder);
    EXPECT_EQ(list.Items(0).NewPath, a + u"VORN\\");
  }
}

// The shape the machine reports: the current user from the shell with a trailing delimiter, then again from
// the profile list without one (and in another case), beside a second user. Natively the other spellings
// name no folder (names are case-sensitive there and a backslash is part of a name), so the same spelling
// comes once more: without the merge it would be a second profile on every system.
TEST_F(ProfileListTest, TheCurrentUserReportedTwiceIsOneProfile) {
  const dux::String me = tree_.Folder("Users/Me");
  const dux::String other = tree_.Folder("Users/Other");
  const dux::String meWithout = me.substr(0, me.size() - 1);
  dux::String meUpper = meWithout;
  for (char16_t& c : meUpper) c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  users_ = [&](const TSetupUserProc& proc) {
    proc(u"Me", me);
    proc(u"Me", meWithout);
    proc(u"Other", other);
    proc(u"ME", meUpper);
    proc(u"Me", me);
  };
  for (const int32_t version : {3600, 5400}) {
    SCOPED_TRACE(version);
    Install(version);
    const dux::String folder = version < 4000 ? u"VORN3\\" : u"VORN\\";
    MakeDir(me + folder);
    MakeDir(other + folder);
    TSetupProfileInfoList list;
    list.Populate(*session_.setup);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).UserName, u"Me");
    EXPECT_EQ(list.Items(0).OldPath, me + folder);
    EXPECT_EQ(list.Items(1).UserName, u"Other");
  }
}

}  // namespace
}  // namespace setup::vorn

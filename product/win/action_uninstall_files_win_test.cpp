// The uninstaller's file removal in a session: the files of Uninstall.ini, the folders, the user's choices,
// and nothing outside the program folder.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/setup_errors.h"
#include "core/setup_users.h"
#include "dux/ini_file.h"
#include "dux/text.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/action_uninstall_files.h"
#include "product/product_session_test_support.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using testing::ProductSession;
using testing::TempTree;

// An installed copy in "<tree>\Program\VORN", one user profile beside it, and files outside that
// a planted Uninstall.ini names.
class UninstallFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"VORN/VORN.exe", "VORN/Readme.txt", "VORN/Uninstall.exe", "VORN/Uninstall.dat",
                             "VORN/Skins/Default/skin.ini", "VORN/System/Data/genres.txt", "VORN/Skins/Mine/my.ini",
                             "VORN/Profile/VORN.ini", "VORN/!Backup/VORN_5.30.zip", "VORN/Plugins/extra.dll",
                             "outside.txt", "Users/A/VORN/settings.ini", "Users/A/Other/keep.ini"})
      tree_.File(file);
    tree_.Dir("VORN/System/Encoders");
    absolute_ = tree_.Path("outside.txt");
  }

  // A session that uninstalls the copy, with the choices (lines of section "Common").
  // `more`: further lines of Uninstall.ini before its file list.
  std::unique_ptr<ProductSession> Session(const char16_t* arguments, const char16_t* common,
                                          const char16_t* more = u"") {
    const std::string ini =
        "\xFF\xFE" + dux::EncodeUtf16LE(
                         dux::String(more) +
                         u"[Uninstall]\r\n0=VORN.exe\r\n1=readme.TXT\r\n2=Readme.txt\r\n3=Skins\\Default\\skin.ini\r\n"
                         u"4=System\\Data\\genres.txt\r\n5=..\\outside.txt\r\n6=" +
                         absolute_ + u"\r\n7=Uninstall.dat\r\n8=Uninstall.exe\r\nCount=9\r\n");
    const TSetupSystem users{[this](const TSetupUserProc& proc) { proc(u"A", tree_.Folder("Users/A")); }, {}};
    auto session = std::make_unique<ProductSession>(
        arguments, true, [&](testing::ProductResources& resources, auto&) { resources.uninstallIni = ini; }, users);
    session->resources->texts[u"Common/A9"] = u"Removing files";
    session->setup->SetDestPath(tree_.Folder("VORN"));
    session->product->moreFolders.push_back(tree_.Folder("Users/A"));  // the user's profile folder
    session->setup->Changes().Refresh();
    session->setup->Settings().LoadFromText(u"[Common]\r\n" + dux::String(common));
    return session;
  }

  void Run(ProductSession& session) {
    TSetupActionUninstallFiles action(*session.setup);
    progress_.clear();
    action.OnProgress = [this](TSetupAction& sender) { progress_.push_back(sender.Progress()); };
    action.Run();
  }

  void ExpectInstalledFilesGoneAndOutsideKept() {
    for (const char* gone : {"VORN/VORN.exe", "VORN/Readme.txt", "VORN/Uninstall.exe", "VORN/Uninstall.dat",
                             "VORN/Skins/Default", "VORN/System"})
      EXPECT_FALSE(tree_.Exists(gone)) << gone;
    EXPECT_TRUE(tree_.Exists("outside.txt"));
    EXPECT_TRUE(tree_.Exists("Users/A/Other/keep.ini"));
  }

  TempTree tree_;
  dux::String absolute_;
  std::vector<int32_t> progress_;
};

TEST_F(UninstallFilesTest, DefaultChoicesKeepBackupsProfilesAndForeignFiles) {
  auto session = Session(u"", u"");
  Run(*session);
  ExpectInstalledFilesGoneAndOutsideKept();
  for (const char* kept : {"VORN/Skins/Mine/my.ini", "VORN/Profile/VORN.ini", "VORN/!Backup/VORN_5.30.zip",
                           "VORN/Plugins/extra.dll", "Users/A/VORN/settings.ini"})
    EXPECT_TRUE(tree_.Exists(kept)) << kept;
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back(), 100);
}

TEST_F(UninstallFilesTest, AnUnattendedRunRemovesTheBackupsByDefault) {
  auto session = Session(u"/AUTO /SILENT", u"");
  Run(*session);
  ExpectInstalledFilesGoneAndOutsideKept();
  EXPECT_FALSE(tree_.Exists("VORN/!Backup"));
  EXPECT_TRUE(tree_.Exists("VORN/Profile/VORN.ini"));
}

TEST_F(UninstallFilesTest, RemoveContentWithoutBackupsDeletesTheProfileAndEveryUsersProfile) {
  tree_.File("VORN/VORN.ini", "[System]\r\nUserMode=1\r\n");
  auto session = Session(u"", u"RemoveContent=1\r\n");
  Run(*session);
  ExpectInstalledFilesGoneAndOutsideKept();
  EXPECT_FALSE(tree_.Exists("VORN/Profile"));
  EXPECT_FALSE(tree_.Exists("Users/A/VORN"));
  EXPECT_TRUE(tree_.Exists("VORN/!Backup/VORN_5.30.zip"));
}

TEST_F(UninstallFilesTest, APortableInstallationLeavesTheUsersAlone) {
  tree_.File("VORN/VORN.ini", "[System]\r\nUserMode=0\r\n");
  auto session = Session(u"", u"RemoveContent=1\r\nRemoveBackups=1\r\n");
  Run(*session);
  EXPECT_TRUE(tree_.Exists("Users/A/VORN/settings.ini"));
  EXPECT_TRUE(tree_.Exists("outside.txt"));
  // Everything of ours, and nothing that the user put into the folder.
  for (const char* gone : {"VORN/VORN.ini", "VORN/Profile", "VORN/!Backup", "VORN/VORN.exe"})
    EXPECT_FALSE(tree_.Exists(gone)) << gone;
  EXPECT_TRUE(tree_.Exists("VORN/Skins/Mine/my.ini"));
  EXPECT_TRUE(tree_.Exists("VORN/Plugins/extra.dll"));
}

// A file that can be neither deleted nor moved aside stays, with its folder; the run goes on.
TEST_F(UninstallFilesTest, AFileHeldOpenDoesNotStopTheRun) {
  auto session = Session(u"", u"");
  dux::win::UniqueHFile held(CreateFileW(W(tree_.Path("VORN/System/Data/genres.txt")), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  Run(*session);
  held.reset();
  EXPECT_TRUE(tree_.Exists("VORN/System/Data/genres.txt"));
  for (const char* gone : {"VORN/VORN.exe", "VORN/Readme.txt", "VORN/Skins/Default", "VORN/System/Encoders"})
    EXPECT_FALSE(tree_.Exists(gone)) << gone;
  EXPECT_EQ(progress_.back(), 100);
}

// Both choices take everything of ours, and with it the folder when nothing else is left, though the
// uninstaller that runs from it cannot be deleted until it has been moved aside (a loaded image, like the
// running Uninstall.exe, can be renamed but not deleted).
TEST_F(UninstallFilesTest, BothChoicesRemoveTheWholeFolderWhileTheUninstallerRuns) {
  tree_.File("VORN/VORN.ini", "[System]\r\nUserMode=1\r\n");
  tree_.File("VORN/AlbumArts.db");  // a cache the program made
  for (const char* theirs : {"VORN/Skins/Mine", "VORN/Plugins"}) testing::fs::remove_all(tree_ / theirs);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(CopyFileW(W(dux::win::FromW(system) + u"\\version.dll"), W(tree_.Path("VORN/Uninstall.exe")), FALSE));
  dux::win::UniqueHModule running(
      LoadLibraryExW(W(tree_.Path("VORN/Uninstall.exe")), nullptr, DONT_RESOLVE_DLL_REFERENCES));
  ASSERT_TRUE(running);
  if (DeleteFileW(W(tree_.Path("VORN/Uninstall.exe")))) GTEST_SKIP() << "this system deletes images in use";
  auto session = Session(u"", u"RemoveContent=1\r\nRemoveBackups=1\r\n");
  Run(*session);
  EXPECT_FALSE(tree_.Exists("VORN")) << "left: " << (tree_.Exists("VORN/VORN.ini") ? "VORN.ini" : "something");
  EXPECT_FALSE(tree_.Exists("Users/A/VORN"));
  EXPECT_TRUE(tree_.Exists("outside.txt"));
}

// A folder that held others' files when VORN was installed into it keeps them even with both choices:
// only what is ours goes (the listed files, the backups, the profile folder, the users' profiles).
TEST_F(UninstallFilesTest, BothChoicesKeepOthersFilesInASharedFolder) {
  tree_.File("VORN/VORN.ini", "[System]\r\nUserMode=1\r\n");
  tree_.File("VORN/notes.txt", "theirs");
  tree_.File("VORN/Reports/q3.txt", "theirs too");
  auto session = Session(u"", u"RemoveContent=1\r\nRemoveBackups=1\r\n", u"[Install]\r\nSharedFolder=1\r\n");
  Run(*session);
  ExpectInstalledFilesGoneAndOutsideKept();
  EXPECT_EQ(tree_.Read("VORN/notes.txt"), "theirs");
  EXPECT_EQ(tree_.Read("VORN/Reports/q3.txt"), "theirs too");
  for (const char* gone : {"VORN/!Backup", "VORN/Profile", "Users/A/VORN"}) EXPECT_FALSE(tree_.Exists(gone)) << gone;
}

TEST_F(UninstallFilesTest, WithoutUninstallIniNothingIsDeleted) {
  ProductSession session(u"", true);
  session.setup->SetDestPath(tree_.Folder("VORN"));
  TSetupActionUninstallFiles action(*session.setup);
  EXPECT_THROW(action.Run(), EInstallerInstallError);
  EXPECT_TRUE(tree_.Exists("VORN/VORN.exe"));
  EXPECT_TRUE(tree_.Exists("VORN/System/Encoders"));
}

}  // namespace
}  // namespace setup::vorn

// The program folder's rights as the system keeps them. Wine keeps no access lists (it makes them up from
// the Unix mode, with the user as owner): there the lists are not checked, and the tests are skipped,
// counted, after what Wine can show.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/setup_program_folder.h"
#include "core/win/folder_access_test_support.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::String;
using dux::win::W;

class Scratch {
 public:
  Scratch() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = dux::win::FromW(temp) + u"vorn_rights_" + dux::IntToStr(int64_t(GetCurrentProcessId())) + u"\\";
    CreateDirectoryW(W(path_), nullptr);
  }
  ~Scratch() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(W(*it));
    RemoveDirectoryW(W(path_));
  }
  const String& Path() const { return path_; }
  void Made(const String& folder) { made_.push_back(folder); }

 private:
  String path_;
  std::vector<String> made_;
};

TEST(ProgramFolderWin, NewFoldersGetProgramFilesRights) {
  Scratch scratch;
  const std::vector<String> created =
      CreateProgramFolder(scratch.Path() + u"Apps\\VORN", kProgramFolderAccess, &SystemCreateFolder);
  for (const String& folder : created) scratch.Made(folder);
  ASSERT_EQ(created.size(), 2u);
  ASSERT_TRUE(dux::DirectoryExists(scratch.Path() + u"Apps\\VORN"));
  if (!test::SystemKeepsAccessLists(scratch.Path())) {
    // Nothing to judge where the lists are made up: no warning either.
    EXPECT_FALSE(SystemFolderOpenToNonAdministrators(created.back()));
    GTEST_SKIP() << "this system keeps no access lists";
  }
  for (const String& folder : created) {
    const test::FolderAccess access = test::ReadFolderAccess(folder);
    EXPECT_EQ(access.error, "");
    EXPECT_FALSE(access.inherits) << dux::ToUtf8(folder);
    EXPECT_EQ(access.mayChange, test::kOnlyAdministrators) << dux::ToUtf8(folder);
    const std::optional<TFolderAccessList> list = ReadFolderAccessList(folder);
    ASSERT_TRUE(list);
    EXPECT_TRUE(std::any_of(list->Allowed.begin(), list->Allowed.end(), [](const TAccessEntry& entry) {
      return entry.Sid == u"S-1-5-32-545" && (entry.Mask & 0x1200a9) == 0x1200a9;  // the users read and run
    }));
    EXPECT_FALSE(SystemFolderOpenToNonAdministrators(folder)) << dux::ToUtf8(folder);
  }
}

// A folder that authenticated users may change (what a folder made by hand below C:\ inherits) is told
// apart from the program folder's rights.
TEST(ProgramFolderWin, AFolderOthersMayChangeIsSeen) {
  Scratch scratch;
  const String open = scratch.Path() + u"Open";
  ASSERT_TRUE(SystemCreateFolder(open, u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)"));
  scratch.Made(open);
  EXPECT_FALSE(SystemFolderOpenToNonAdministrators(scratch.Path() + u"Missing"));
  if (!test::SystemKeepsAccessLists(scratch.Path())) {
    EXPECT_FALSE(SystemFolderOpenToNonAdministrators(open));
    GTEST_SKIP() << "this system keeps no access lists";
  }
  EXPECT_TRUE(SystemFolderOpenToNonAdministrators(open));
}

}  // namespace
}  // namespace setup

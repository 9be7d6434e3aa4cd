// Folder removal against what Windows refuses: read-only files, files held open, system entries.
#include <gtest/gtest.h>
#include <windows.h>

#include "dux/file_system.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/product_test_files.h"
#include "product/setup_helper.h"

namespace setup::vorn {
namespace {

using dux::win::W;
using testing::TempTree;

// ASSERT_TRUE in a void helper: a failed attribute change ends only this helper and is reported as
// a test failure.
void SetAttributes(const dux::String& path, DWORD attributes) { ASSERT_TRUE(SetFileAttributesW(W(path), attributes)); }

// One way of making the file undeletable, named for SCOPED_TRACE. apply may return a handle that
// has to stay open while the removal runs, or an empty one when an attribute alone blocks the
// file.
struct Blocker {
  const char* name;
  std::function<dux::win::UniqueHFile(const TempTree&)> apply;  // leaves "p\sub\blocked" undeletable
};

TEST(TSetupHelperWin, RemoveFolderStopsAtWhatCannotBeDeletedAndKeepsIt) {
  const Blocker blockers[] = {
      {"read-only",
       [](const TempTree& tree) {
         SetAttributes(tree.Path("p/sub/blocked"), FILE_ATTRIBUTE_READONLY);
         return dux::win::UniqueHFile();
       }},
      {"held open",
       [](const TempTree& tree) {
         // The file is shared for reading only. Deleting it would need FILE_SHARE_DELETE, so
         // deletion is refused for as long as held lives.
         return dux::win::UniqueHFile(CreateFileW(W(tree.Path("p/sub/blocked")), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
       }},
      {"system attribute",
       [](const TempTree& tree) {
         SetAttributes(tree.Path("p/sub/blocked"), FILE_ATTRIBUTE_SYSTEM);
         return dux::win::UniqueHFile();
       }},
  };
  for (const Blocker& blocker : blockers) {
    SCOPED_TRACE(blocker.name);
    TempTree tree;
    tree.File("p/sub/blocked", "keep");
    tree.File("p/free/a.txt");
    tree.Dir("p/free/empty");
    {
      // The inner scope closes the held handle before the attributes are reset below, so nothing
      // is left open or read-only once tree goes out of scope.
      const dux::win::UniqueHFile held = blocker.apply(tree);
      // RemoveFolder returns false because something stayed. The blocked file keeps its content,
      // and its parent folder stays with it.
      EXPECT_FALSE(TSetupHelper::RemoveFolder(tree.Folder("p"), false));
      EXPECT_EQ(tree.Read("p/sub/blocked"), "keep");
      EXPECT_TRUE(tree.Exists("p/sub"));
    }
    // Runs for every blocker, including the held-open one that set no attribute.
    SetAttributes(tree.Path("p/sub/blocked"), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(TSetupHelperWin, RemoveFolderLeavesSystemFoldersAlone) {
  TempTree tree;
  tree.File("p/sys/inside.txt");
  tree.File("p/plain/a.txt");
  // Marking the folder itself as system makes RemoveFolder leave it and its ordinary content
  // alone, while the plain sibling folder is still removed.
  SetAttributes(tree.Path("p/sys"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(TSetupHelper::RemoveFolder(tree.Folder("p"), false));
  EXPECT_TRUE(tree.Exists("p/sys/inside.txt"));
  EXPECT_FALSE(tree.Exists("p/plain"));
  SetAttributes(tree.Path("p/sys"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(TSetupHelperWin, CopyFolderReplacesReadOnlyFiles) {
  TempTree tree;
  tree.File("old/VORN.ini", "new");
  tree.File("new/VORN.ini", "old");
  SetAttributes(tree.Path("new/VORN.ini"), FILE_ATTRIBUTE_READONLY);
  // The read-only target is overwritten, so its content changes from "old" to "new".
  TSetupHelper::CopyFolder(tree.Folder("old"), tree.Folder("new"), false, tree.Changes());
  EXPECT_EQ(tree.Read("new/VORN.ini"), "new");
}

}  // namespace
}  // namespace setup::vorn

/*
 * Tests TSetupHelper and MulDiv against real folders under a TempTree, whose Changes() object
 * covers the whole tree with no record kept. The copy tests cover replacing existing files,
 * moving, copying onto itself, copying into a subfolder of the source, and failure. The removal
 * tests cover the empty-only mode, full deletion and links. The string-list and rounding tests are
 * table-style and use no files.
 */
#include "product/setup_helper.h"

#include <gtest/gtest.h>

#include "core/setup_errors.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::TempTree;

TEST(TSetupHelper, CopyFolderCopiesTheTreeAndReplacesFiles) {
  TempTree tree;
  tree.File("old/VORN.ini", "new settings");
  tree.File("old/Skins/a/skin.ini", "skin");
  tree.Dir("old/Empty");
  tree.File("new/VORN.ini", "stale");
  tree.File("new/keep.txt", "kept");

  // "new/keep.txt" has no counterpart in the source, so the copy must leave it alone while
  // replacing "new/VORN.ini".
  TSetupHelper::CopyFolder(tree.Folder("old"), tree.Folder("new"), false, tree.Changes());

  EXPECT_EQ(tree.Read("new/VORN.ini"), "new settings");
  EXPECT_EQ(tree.Read("new/Skins/a/skin.ini"), "skin");
  EXPECT_TRUE(tree.Exists("new/Empty"));
  EXPECT_EQ(tree.Read("new/keep.txt"), "kept");
  EXPECT_TRUE(tree.Exists("old/VORN.ini"));  // the source stays unless asked otherwise
}

TEST(TSetupHelper, CopyFolderWithDeleteSourceMovesTheTree) {
  TempTree tree;
  tree.File("old/a/b.txt", "b");
  TSetupHelper::CopyFolder(tree.Folder("old"), tree.Folder("new"), true, tree.Changes());
  EXPECT_EQ(tree.Read("new/a/b.txt"), "b");
  // With deleteSource the source folder itself goes, not only its contents.
  EXPECT_FALSE(tree.Exists("old"));
}

TEST(TSetupHelper, CopyFolderOntoItselfDoesNothing) {
  TempTree tree;
  tree.File("p/f.txt", "f");
  const dux::String folder = tree.Folder("p");
  dux::String other_case = folder;
  // Upper-cases the ASCII letters only, which is enough for the temporary path's own letters.
  for (char16_t& c : other_case) c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  TSetupHelper::CopyFolder(folder, folder, true, tree.Changes());
#ifdef _WIN32
  // Runs only on Windows, where the upper-cased path names the same folder; elsewhere it would be
  // a different folder.
  TSetupHelper::CopyFolder(folder, other_case, true, tree.Changes());  // the same folder in other letters
#endif
  EXPECT_EQ(tree.Read("p/f.txt"), "f");
}

// A target inside the source must not copy what it has just written, again and again.
TEST(TSetupHelper, CopyFolderIntoItsOwnSubfolderEnds) {
  TempTree tree;
  tree.File("p/f.txt", "f");
  TSetupHelper::CopyFolder(tree.Folder("p"), tree.Folder("p/inner"), false, tree.Changes());
  EXPECT_EQ(tree.Read("p/inner/f.txt"), "f");
  EXPECT_FALSE(tree.Exists("p/inner/inner"));
}

TEST(TSetupHelper, CopyFolderFailureNamesBothFoldersAndKeepsTheSource) {
  TempTree tree;
  tree.File("old/sub/f.txt", "f");
  // A file named "sub" blocks the creation of the folder "new/sub/", so the copy fails partway,
  // after "new/" was already created.
  tree.File("new/sub", "a file where the folder must go");
  try {
    TSetupHelper::CopyFolder(tree.Folder("old"), tree.Folder("new"), true, tree.Changes());
    FAIL() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot copy \"" + tree.Folder("old") + u"\" to \"" + tree.Folder("new") + u"\"");
  }
  // deleteSource was true, yet the source survives because the removal happens only after a
  // successful copy.
  EXPECT_TRUE(tree.Exists("old/sub/f.txt"));
}

TEST(TSetupHelper, ExcludePathsRemovesEveryLineBeginningWithThePrefix) {
  dux::TDUXStringList list;
  // The third line matches despite its case; "Profiles.txt" does not, because the prefix ends in a
  // delimiter; the prefix itself as a line is removed too.
  for (const char16_t* line : {u"C:\\P\\Profile\\a.ini", u"C:\\P\\VORN.exe", u"c:\\p\\PROFILE\\b\\c.db",
                               u"C:\\P\\Profiles.txt", u"C:\\P\\Profile\\"})
    list.Add(line);
  TSetupHelper::ExcludePaths(list, u"C:\\P\\Profile\\");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), u"C:\\P\\VORN.exe");
  EXPECT_EQ(list.Strings(1), u"C:\\P\\Profiles.txt");
}

TEST(TSetupHelper, RemoveFolderOnlyIfEmpty) {
  TempTree tree;
  tree.File("full/f.txt");
  tree.Dir("empty");
  // A folder with a file in it is kept, and the call reports false.
  EXPECT_FALSE(TSetupHelper::RemoveFolder(tree.Folder("full"), true));
  EXPECT_TRUE(tree.Exists("full/f.txt"));
  EXPECT_TRUE(TSetupHelper::RemoveFolder(tree.Folder("empty"), true));
  EXPECT_FALSE(tree.Exists("empty"));
}

TEST(TSetupHelper, RemoveFolderDeletesEverythingBelow) {
  TempTree tree;
  tree.File("p/a.txt");
  tree.File("p/sub/deep/b.txt");
  tree.Dir("p/sub/empty");
  EXPECT_TRUE(TSetupHelper::RemoveFolder(tree.Folder("p"), false));
  EXPECT_FALSE(tree.Exists("p"));
  // A folder that does not exist reports false, because the final removal fails.
  EXPECT_FALSE(TSetupHelper::RemoveFolder(tree.Path("gone"), false));
}

#ifndef _WIN32
// Removing through a link would delete files of another folder: the link goes, its target stays.
TEST(TSetupHelper, RemoveFolderDoesNotFollowLinks) {
  TempTree tree;
  tree.File("elsewhere/precious.txt");
  tree.File("p/f.txt");
  // Covers both a link inside the folder being removed and a link passed as the folder itself.
  testing::fs::create_directory_symlink(tree / "elsewhere", tree / "p/link");
  testing::fs::create_directory_symlink(tree / "elsewhere", tree / "linked");
  EXPECT_TRUE(TSetupHelper::RemoveFolder(tree.Folder("p"), false));
  EXPECT_TRUE(TSetupHelper::RemoveFolder(tree.Folder("linked"), false));
  EXPECT_FALSE(tree.Exists("p"));
  EXPECT_FALSE(testing::fs::is_symlink(tree / "linked"));
  EXPECT_TRUE(tree.Exists("elsewhere/precious.txt"));
}
#endif

TEST(MulDiv, RoundsHalfAwayFromZero) {
  const struct {
    int32_t value, numerator, denominator, expected;
  } cases[] = {{100, 1, 3, 33}, {100, 2, 3, 67},   {100, 3, 3, 100}, {100, 1, 8, 13},
               {100, 0, 5, 0},  {-100, 1, 3, -33}, {100, 1, 0, -1},  {100, 1, 200, 1}};
  // 100/3 = 33.33 gives 33, 200/3 = 66.67 gives 67, 100/200 = 0.5 gives 1, and a zero denominator
  // gives -1.
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.value, c.numerator, c.denominator), c.expected)
        << c.value << "*" << c.numerator << "/" << c.denominator;
}

}  // namespace
}  // namespace setup::vorn

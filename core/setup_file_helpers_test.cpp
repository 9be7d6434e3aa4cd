#include "core/setup_file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace setup {
namespace {

// A folder tree as a table; the lister answers in a scrambled order to show that the walk sorts.
FolderEntries FakeListing(const String& folder) {
  static const std::map<String, FolderEntries> tree = {
      {u"C:\\P\\", {{u"b.txt", u"A.txt"}, {u"sub", u"!Backup", u"Data"}}},
      {u"C:\\P\\sub\\", {{u"z"}, {u"deep"}}},
      {u"C:\\P\\sub\\deep\\", {{u"x"}, {}}},
      {u"C:\\P\\!Backup\\", {{u"old.zip"}, {}}},
      {u"C:\\P\\Data\\", {{}, {}}},
  };
  const auto it = tree.find(folder);
  return it == tree.end() ? FolderEntries{} : it->second;
}

std::vector<String> Walk(const String& folder, const String& exclude) {
  std::vector<String> list;
  FindFilesWith(FakeListing, folder, TFileSearchHelper(exclude), list);
  return list;
}

TEST(FindFiles, OwnFilesFirstThenSubfoldersInOrder) {
  EXPECT_EQ(Walk(u"C:\\P", u""), (std::vector<String>{u"C:\\P\\A.txt", u"C:\\P\\b.txt", u"C:\\P\\!Backup\\old.zip",
                                                      u"C:\\P\\sub\\z", u"C:\\P\\sub\\deep\\x"}));
}

TEST(FindFiles, SkipsExcludedFoldersWithEverythingBelow) {
  EXPECT_EQ(Walk(u"C:\\P\\", u"c:\\p\\!BACKUP\\"),
            (std::vector<String>{u"C:\\P\\A.txt", u"C:\\P\\b.txt", u"C:\\P\\sub\\z", u"C:\\P\\sub\\deep\\x"}));
  EXPECT_EQ(Walk(u"C:\\P\\", u"C:\\P\\sub"),
            (std::vector<String>{u"C:\\P\\A.txt", u"C:\\P\\b.txt", u"C:\\P\\!Backup\\old.zip"}));
  EXPECT_TRUE(Walk(u"C:\\P", u"C:\\P\\").empty());  // the start folder is tested too
  EXPECT_TRUE(Walk(u"C:\\Missing\\", u"").empty());
}

// The backup keeps the file system's order of files, orders subfolders logically ("Lang9" before
// "Lang10"), and never lists system entries, links (to folders or files) or special files.
std::vector<dux::TFolderItem> FakeItems(const String& folder) {
  using Item = dux::TFolderItem;
  static const std::map<String, std::vector<Item>> tree = {
      {u"C:\\P\\",
       {{u"b.txt"},
        {u"Lang10", true},
        {u"A.txt"},
        {u"!Backup", true},
        {u"Lang9", true},
        {u"desktop.ini", false, true},
        {u"junction", true, false, true},
        {u"linked.pdf", false, false, true},  // a link to a file elsewhere
        {u"Hidden", true, true}}},
      {u"C:\\P\\Lang9\\", {{u"z"}, {u"y"}}},
      {u"C:\\P\\Lang10\\", {{u"x"}}},
      {u"C:\\P\\!Backup\\", {{u"old.zip"}}},
      {u"C:\\P\\junction\\", {{u"elsewhere"}}},
      {u"C:\\P\\Hidden\\", {{u"h"}}},
  };
  const auto it = tree.find(folder);
  return it == tree.end() ? std::vector<Item>{} : it->second;
}

TEST(FindBackupFiles, FilesInTheSystemsOrderThenSubfoldersLogically) {
  std::vector<String> list;
  FindBackupFilesWith(FakeItems, u"C:\\P", TFileSearchHelper(u"C:\\P\\!backup\\"), list);
  EXPECT_EQ(list, (std::vector<String>{u"C:\\P\\b.txt", u"C:\\P\\A.txt", u"C:\\P\\Lang9\\z", u"C:\\P\\Lang9\\y",
                                       u"C:\\P\\Lang10\\x"}));
}

TEST(FindFiles, ExclusionIsAPrefixOfTheFolderWithItsBackslash) {
  const TFileSearchHelper helper(u"C:\\P\\sub");
  EXPECT_TRUE(helper.Skips(u"C:\\P\\sub"));
  EXPECT_TRUE(helper.Skips(u"C:\\P\\subway\\"));  // a plain prefix, as the exclusion is defined
  EXPECT_FALSE(helper.Skips(u"C:\\P\\"));
  EXPECT_FALSE(TFileSearchHelper(u"").Skips(u"C:\\"));
}

TEST(FindFiles, WalksTheRealFileSystem) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vorn_find_files_" + std::to_string(std::random_device{}()));
  fs::remove_all(root);
  fs::create_directories(root / "b" / "c");
  fs::create_directories(root / "a");
  for (const char* f : {"2.txt", "1.txt", "b/x", "b/c/y", "a/z"}) std::ofstream(root / f) << "x";
  const String sep(1, static_cast<char16_t>(fs::path::preferred_separator));
  const String base = dux::FromUtf8(root.string()) + sep;
  std::vector<String> list;
  FindFiles(base, base + u"b" + sep + u"c" + sep, list);
  fs::remove_all(root);
  EXPECT_EQ(list, (std::vector<String>{base + u"1.txt", base + u"2.txt", base + u"a" + sep + u"z",
                                       base + u"b" + sep + u"x"}));
}

#ifndef _WIN32
// A link back to a parent would never end, and removing files through a link reaches other folders.
TEST(FindFiles, DoesNotFollowLinks) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vorn_find_links_" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "sub");
  std::ofstream(root / "sub" / "f") << "x";
  fs::create_directory_symlink(root, root / "sub" / "loop");
  fs::create_symlink(root / "sub" / "f", root / "link");
  std::vector<String> list;
  const String base = dux::FromUtf8(root.string()) + u"/";
  FindFiles(base, u"", list);
  fs::remove_all(root);
  EXPECT_EQ(list, (std::vector<String>{base + u"sub/f"}));
}
#endif

}  // namespace
}  // namespace setup

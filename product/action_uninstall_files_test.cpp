/*
 * Checks how the uninstaller turns Uninstall.ini entries into paths it may delete, and in what
 * order it lists the folders it removes. ResolveUninstallEntry is tested entry by entry against a
 * fixed program folder. FileListOf is tested against an ini held in memory. DirsListOf is tested
 * against a real temporary tree, so the order of its folders comes from what the disk holds. The
 * expected paths are literal strings, so any change of delimiter or trailing backslash fails a
 * test.
 */
#include "product/action_uninstall_files.h"

#include <gtest/gtest.h>

#include "dux/ini_file.h"
#include "product/product_test_files.h"

namespace setup::vorn {
namespace {

using testing::TempTree;

// Copies a string list into a vector, so that whole lists can be compared with EXPECT_EQ and
// printed when a test fails.
std::vector<dux::String> Lines(const dux::TDUXStringList& list) {
  std::vector<dux::String> lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// Only what lies inside the program folder may be deleted, whatever Uninstall.ini says.
TEST(ResolveUninstallEntry, KeepsEntriesInsideTheProgramFolder) {
  // Each entry is resolved against C:\P\. The kept entries show the normalisation: forward slashes
  // become backslashes, "." and empty segments drop out, and ".." steps back within the folder.
  // The skipped entries cover climbing out of the folder, drive, drive-relative, rooted, UNC and
  // long-path forms, a colon stream, a "..." or trailing-space segment, and entries that resolve
  // to the folder itself.
  const struct {
    const char16_t* entry;
    const char16_t* expected;  // null: skipped
  } cases[] = {
      {u"VORN.exe", u"C:\\P\\VORN.exe"},
      {u"System\\Data\\genres.txt", u"C:\\P\\System\\Data\\genres.txt"},
      {u"System/Data/genres.txt", u"C:\\P\\System\\Data\\genres.txt"},
      {u".\\Skins\\.\\skin.ini", u"C:\\P\\Skins\\skin.ini"},
      {u"Skins\\..\\VORN.exe", u"C:\\P\\VORN.exe"},
      {u"Skins\\\\skin.ini", u"C:\\P\\Skins\\skin.ini"},
      {u"..\\Other\\x.dll", nullptr},
      {u"Skins\\..\\..\\x.dll", nullptr},
      {u"..", nullptr},
      {u"C:\\Windows\\System32\\kernel32.dll", nullptr},
      {u"D:\\x.txt", nullptr},
      {u"C:x.txt", nullptr},
      {u"\\Windows\\win.ini", nullptr},
      {u"/etc/passwd", nullptr},
      {u"\\\\server\\share\\x.txt", nullptr},
      {u"\\\\?\\C:\\x.txt", nullptr},
      {u"VORN.exe:stream", nullptr},
      {u"...\\x.txt", nullptr},
      {u"Skins\\.. \\..\\x.txt", nullptr},
      {u"", nullptr},
      {u".", nullptr},
      {u"Skins\\..", nullptr},
  };
  for (const auto& c : cases) {
    dux::String path;
    const bool kept = ResolveUninstallEntry(u"C:\\P\\", c.entry, path);
    if (c.expected) {
      EXPECT_TRUE(kept) << dux::ToUtf8(c.entry);
      EXPECT_EQ(path, c.expected) << dux::ToUtf8(c.entry);
    } else {
      // On a rejection the message also prints whatever the call left in path.
      EXPECT_FALSE(kept) << dux::ToUtf8(c.entry) << " -> " << dux::ToUtf8(path);
    }
  }
  // An empty program folder keeps nothing. A folder in native form gets its entries joined with
  // forward slashes.
  dux::String path;
  EXPECT_FALSE(ResolveUninstallEntry(u"", u"VORN.exe", path));
  EXPECT_TRUE(ResolveUninstallEntry(u"/opt/vorn/", u"Skins\\a.ini", path));
  EXPECT_EQ(path, u"/opt/vorn/Skins/a.ini");
}

TEST(TSetupActionUninstallFiles, FileListKeepsTheOrderDropsRepeatsAndOutsiders) {
  dux::TDUXIniFile ini;
  // Count=7 limits reading to keys 0 to 6, so "7=never read" must not appear. vorn.EXE repeats
  // VORN.exe in other letter case and is dropped. Entries 2 and 4 lie outside C:\P\.
  ini.LoadFromText(
      u"[Uninstall]\r\n0=VORN.exe\r\n1=Skins\\skin.ini\r\n2=..\\..\\Windows\\win.ini\r\n3=vorn.EXE\r\n"
      u"4=C:\\Other\\x.dll\r\n5=Uninstall.dat\r\n6=Uninstall.exe\r\n7=never read\r\nCount=7\r\n");
  const auto list = TSetupActionUninstallFiles::FileListOf(ini, u"C:\\P\\");
  EXPECT_EQ(Lines(*list), (std::vector<dux::String>{u"C:\\P\\VORN.exe", u"C:\\P\\Skins\\skin.ini",
                                                    u"C:\\P\\Uninstall.dat", u"C:\\P\\Uninstall.exe"}));
  // An ini without an Uninstall section still yields a list, which has no entries.
  dux::TDUXIniFile empty;
  EXPECT_EQ(TSetupActionUninstallFiles::FileListOf(empty, u"C:\\P\\")->Count(), 0);
}

// One choice of the two removal options, and the folders that choice must append, in order, after
// the program's subfolders.
struct DirsCase {
  bool removeBackups, removeContent;
  std::vector<std::string> tail;  // after the subfolders; "." is the program folder itself
};

TEST(TSetupActionUninstallFiles, DirsListPutsDeeperFoldersFirstThenTheChoices) {
  TempTree tree;
  tree.Dir("P/System/Data");
  tree.Dir("P/System/Encoders");
  tree.Dir("P/Profile");
  tree.File("P/VORN.exe");
  const dux::String dest = tree.Folder("P");
  // With no choices the list holds just the four subfolders: Data, Encoders, their parent System,
  // and Profile.
  const auto base = Lines(*TSetupActionUninstallFiles::DirsListOf(dest, false, false, {}));
  ASSERT_EQ(base.size(), 4u);
  // Every folder comes after the folders beneath it.
  for (size_t i = 0; i < base.size(); ++i)
    for (size_t k = i + 1; k < base.size(); ++k) EXPECT_NE(base[k].rfind(base[i], 0), 0u) << i << " " << k;

  const dux::String user = tree.Folder("Users/A/VORN");
  const DirsCase cases[] = {
      {true, false, {"P/!Backup"}},
      {false, true, {"P/Profile", "user"}},
      // Never the whole folder: what a user put there stays.
      {true, true, {"P/!Backup", "P/Profile", "user"}},
  };
  for (const DirsCase& c : cases) {
    const auto list = TSetupActionUninstallFiles::DirsListOf(dest, c.removeBackups, c.removeContent, {user});
    const auto lines = Lines(*list);
    // The chosen folders come after an unchanged base list. Base folders carry tag 0 and the
    // chosen ones kRemoveAll, so P/Profile appears twice when content removal is chosen.
    ASSERT_EQ(lines.size(), base.size() + c.tail.size());
    EXPECT_EQ(std::vector<dux::String>(lines.begin(), lines.begin() + base.size()), base);
    for (size_t i = 0; i < base.size(); ++i) EXPECT_EQ(list->Tags(int32_t(i)), 0);
    for (size_t i = 0; i < c.tail.size(); ++i) {
      const std::string& want = c.tail[i];
      const dux::String expected = want == "." ? dest : want == "user" ? user : tree.Folder(want);
      EXPECT_EQ(lines[base.size() + i], expected);
      EXPECT_EQ(list->Tags(int32_t(base.size() + i)), TSetupActionUninstallFiles::kRemoveAll);
    }
  }
}

// Installed straight into a drive: removing "everything" keeps to the product's user data.
TEST(TSetupActionUninstallFiles, DirsListNeverDeletesAWholeDrive) {
  const auto list = TSetupActionUninstallFiles::DirsListOf(u"Q:\\", true, true, {});
  const auto lines = Lines(*list);
  EXPECT_EQ(lines, (std::vector<dux::String>{u"Q:\\!Backup\\", u"Q:\\Profile\\"}));
}

}  // namespace
}  // namespace setup::vorn

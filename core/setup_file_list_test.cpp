/*
 * Checks the archive names AddFolder derives from a real scratch folder, and the matching rule of
 * RemoveByName.
 */
#include "core/setup_file_list.h"

#include <gtest/gtest.h>

#include "core/setup_extract_test_support.h"
#include "dux/string_list.h"

namespace setup {
namespace {

using testing::Scratch;
using testing::WriteBytes;

// Pairs each item as (archive name, full path) so a whole list compares in one expectation.
std::vector<std::pair<String, String>> Contents(const TSetupFileList& list) {
  std::vector<std::pair<String, String>> items;
  for (int32_t i = 0; i < list.Count(); ++i) items.emplace_back(list.Items(i).ArchiveName, list.Items(i).FileName);
  return items;
}

TEST(SetupFileList, AddFolderNamesFilesAfterTheFolderAndSkipsTheExcludedOne) {
  Scratch scratch;
  const String s = Scratch::Separator();
  const String root = scratch.Path();
  std::filesystem::create_directories(testing::FsPath(root + u"Skins"));
  std::filesystem::create_directories(testing::FsPath(root + u"!Backup"));
  for (const String& name : {String(u"VORN.exe"), u"Skins" + s + u"Dark.skin", u"!Backup" + s + u"old.zip"})
    WriteBytes(root + name, "x");

  // Both spellings must give the same names because AddFound measures the folder with its
  // delimiter added; the earlier Add stays first and the excluded folder's zip never appears.
  for (const String& folder : {root, root.substr(0, root.size() - 1)}) {  // with and without the separator
    TSetupFileList list;
    list.Add(u"C:\\first.txt", u"first.txt");
    // The archive prefix ends in a backslash on every platform, while the part after the folder
    // keeps the native separator, as the expected names show.
    list.AddFolder(folder, root + u"!Backup" + s, u"VORN\\");
    EXPECT_EQ(Contents(list), (std::vector<std::pair<String, String>>{
                                  {u"first.txt", u"C:\\first.txt"},
                                  {u"VORN\\VORN.exe", root + u"VORN.exe"},
                                  {u"VORN\\Skins" + s + u"Dark.skin", root + u"Skins" + s + u"Dark.skin"},
                              }));
  }
}

TEST(SetupFileList, RemoveByNameComparesTheFileNamePartIgnoringCase) {
  TSetupFileList list;
  list.Add(u"C:\\P\\VORN.ini", u"VORN.ini");
  list.Add(u"C:\\P\\Profile\\vorn.INI", u"Profile\\vorn.INI");
  list.Add(u"C:\\P\\VORN.ini.bak", u"VORN.ini.bak");
  list.Add(u"C:\\P\\VORN.exe", u"VORN.exe");
  // Both ini entries go, one of them in a subfolder, since only the file-name part is compared;
  // the .bak name differs as a whole and stays.
  list.RemoveByName(u"Vorn.Ini");
  EXPECT_EQ(Contents(list), (std::vector<std::pair<String, String>>{{u"VORN.ini.bak", u"C:\\P\\VORN.ini.bak"},
                                                                    {u"VORN.exe", u"C:\\P\\VORN.exe"}}));
  // Two items are left, so index 2 is already past the end.
  EXPECT_THROW(list.Items(2), dux::EListError);
  EXPECT_THROW(list.Items(-1), dux::EListError);
}

}  // namespace
}  // namespace setup

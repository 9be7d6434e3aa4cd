/*
 * Checks the folder-name rules against a fake machine given as a list of folders. Most cases pass
 * a text and compare the result. The new-folder case keeps a growing set of taken names, so
 * successive calls show the numbering and how a freed number is reused.
 */
#include "dux/folder_names.h"

#include <gtest/gtest.h>

#include <set>

#include "dux/case_map.h"
#include "dux/exception.h"

namespace dux {
namespace {

// Folders of a machine, ignoring case as Windows does.
std::function<bool(const String&)> Among(std::vector<String> folders) {
  // The lambda captures its own copy of the list, so the predicate stays valid after the argument
  // is gone. Matching ignores case, as the folders of a real machine would.
  return [folders](const String& path) {
    for (const String& f : folders) {
      if (SameText(f, path)) return true;
    }
    return false;
  };
}

TEST(FolderNames, TheTreeOpensAtTheDeepestExistingFolder) {
  // An expected path takes its case from the destination, not from this list, because
  // ExistingFolderOf returns the prefix it rebuilt from the destination.
  const auto exists = Among({u"C:\\", u"C:\\Program Files", u"C:\\Program Files\\Common", u"D:\\"});
  const struct {
    const char16_t* destination;
    const char16_t* opened;
  } cases[] = {
      {u"C:\\Program Files\\VORN\\", u"C:\\Program Files"},
      {u"c:\\program files\\common\\", u"c:\\program files\\common"},
      {u"C:\\Program Files\\Common\\VORN\\Deeper", u"C:\\Program Files\\Common"},
      {u"C:/Program Files//VORN", u"C:\\Program Files"},
      {u"C:\\Missing\\Program Files", u"C:\\"},
      {u"D:", u"D:\\"},
      {u"D:\\", u"D:\\"},
      {u"E:\\VORN\\", u""},  // no such drive
      {u"VORN", u""},
      {u"C:VORN", u""},
      {u"\\\\server\\share\\VORN", u""},
      {u"", u""},
  };
  // The destination is printed on failure so that the failing row of the table can be identified.
  for (const auto& c : cases) EXPECT_EQ(ExistingFolderOf(c.destination, exists), c.opened) << ToUtf8(c.destination);
}

TEST(FolderNames, DrivePathsSplitIntoTheTreesLevels) {
  // The doubled and trailing backslashes show that empty names between delimiters are dropped.
  const auto levels = SplitFolderPath(u"c:\\Program Files\\\\VORN\\");
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->Root, u"c:\\");
  EXPECT_EQ(levels->Names, (std::vector<String>{u"Program Files", u"VORN"}));
  EXPECT_TRUE(SplitFolderPath(u"D:")->Names.empty());
  // A digit before the colon is not a drive letter, so nothing is returned.
  EXPECT_FALSE(SplitFolderPath(u"1:\\x"));
  EXPECT_EQ(ChildFolderPath(u"D:\\", u"VORN"), u"D:\\VORN");
  EXPECT_EQ(ChildFolderPath(u"D:\\Apps", u"VORN"), u"D:\\Apps\\VORN");
}

TEST(FolderNames, OnlyNamesWindowsKeepsAsTypedAreFolderNames) {
  for (const char16_t* name : {u"VORN", u"New Folder (2)", u".config", u"Ünïcødé папка", u"a.b"})
    EXPECT_TRUE(IsValidFolderName(name)) << ToUtf8(name);
  for (const char16_t* name : {u"", u"a\\b", u"a/b", u"C:", u"what?", u"*", u"\"q\"", u"<a>", u"a|b", u"tab\there",
                               u"trailing.", u"trailing ", u".", u".."})
    EXPECT_FALSE(IsValidFolderName(name)) << ToUtf8(name);
}

TEST(FolderNames, ANewFolderGetsTheFirstFreeNumber) {
  std::set<String> taken;
  const auto isTaken = [&](const String& name) { return taken.count(name) != 0; };
  for (const char16_t* expected : {u"New Folder", u"New Folder (2)", u"New Folder (3)"}) {
    const String name = NewFolderName(u"New Folder", isTaken);
    EXPECT_EQ(name, expected);
    taken.insert(name);
  }
  // Removing the second name shows the counter restarts at 2 on every call and does not continue
  // from the highest number.
  taken.erase(u"New Folder (2)");  // a gap is filled first
  EXPECT_EQ(NewFolderName(u"New Folder", isTaken), u"New Folder (2)");
  // A predicate that calls every name taken drives the counter past 9999.
  EXPECT_THROW(NewFolderName(u"Neuer Ordner", [](const String&) { return true; }), EInvalidOperation);
}

}  // namespace
}  // namespace dux

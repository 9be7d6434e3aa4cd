/*
 * Table tests for the path helpers: splitting at the last delimiter, keeping a path's kind of
 * delimiter, the folder containment test, root detection, and SafeRelativeParts in both dot modes.
 */
#include "dux/path.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

TEST(Path, SplitsPathsAtTheLastDelimiter) {
  EXPECT_EQ(FileNamePart(u"C:\\a\\Uninstall.exe"), u"Uninstall.exe");
  // A drive's ':' splits too, with no backslash after it.
  EXPECT_EQ(FileNamePart(u"C:x.exe"), u"x.exe");
  EXPECT_EQ(FileNamePart(u"a/b.dat"), u"b.dat");
  EXPECT_EQ(FileNamePart(u"plain"), u"plain");
  EXPECT_EQ(FolderPart(u"C:\\a\\Uninstall.exe"), u"C:\\a\\");
  // Quotes are plain characters, so a leading quote stays in the folder part.
  EXPECT_EQ(FolderPart(u"\"C:\\a b\\Uninstall.exe\""), u"\"C:\\a b\\");
  EXPECT_EQ(FolderPart(u"plain"), u"");
  // The dot in the folder "a.b" is not taken for an extension.
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\Uninstall.exe", u".dat"), u"C:\\a.b\\Uninstall.dat");
  // With no extension, the new one is simply appended.
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\Uninstall", u".dat"), u"C:\\a.b\\Uninstall.dat");
}

TEST(Path, IncludeTrailingDelimiterKeepsThePathsOwnKind) {
  const struct {
    const char16_t* folder;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\P", u"C:\\P\\"},     {u"C:\\P\\", u"C:\\P\\"}, {u"/tmp/p", u"/tmp/p/"}, {u"/tmp/p/", u"/tmp/p/"},
      {u"C:/P\\x", u"C:/P\\x\\"}, {u"p", u"p\\"},           {u"p\\", u"p\\"},        {u"", u""},
  };
  // "C:/P\x" mixes both kinds, so the added delimiter is a backslash; a bare name gets a backslash
  // as well.
  for (const auto& c : cases) EXPECT_EQ(IncludeTrailingDelimiter(c.folder), c.expected) << ToUtf8(c.folder);
}

TEST(Path, AFolderIsInsideItselfAndItsParentsOnly) {
  const char16_t* temp = u"C:\\Users\\x\\AppData\\Local\\Temp\\";
  EXPECT_TRUE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temp\\", temp));
  // Differs in case and lacks a trailing delimiter, yet matches.
  EXPECT_TRUE(IsSameOrInsideFolder(u"c:\\users\\X\\appdata\\local\\temp", temp));
  EXPECT_TRUE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temp\\Vorn0A1B\\", temp));
  // The parent lacks its trailing delimiter; both sides get one before the comparison.
  EXPECT_TRUE(IsSameOrInsideFolder(u"C:\\Program Files\\VORN\\", u"C:\\Program Files"));
  // "Temporary" shares "Temp" as a text prefix but is not inside it.
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temporary\\", temp));
  // "(x86)" follows the parent's name without a delimiter, so it is a sibling.
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\Program Files (x86)\\VORN\\", u"C:\\Program Files\\"));
  // An empty parent contains nothing, not even an empty folder.
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\", u""));
  EXPECT_FALSE(IsSameOrInsideFolder(u"", u""));
}

TEST(Path, RootsAreDrivesSharesAndTheFileSystemRoot) {
  // A drive without a delimiter, a share without a trailing one, and a lone backslash all count as
  // roots.
  for (const char16_t* root : {u"C:\\", u"C:", u"d:/", u"\\\\server\\share\\", u"\\\\server\\share", u"\\\\?\\C:\\",
                               u"\\\\?\\UNC\\server\\share\\", u"/", u"\\"})
    EXPECT_TRUE(IsRootFolder(root)) << ToUtf8(root);
  // Each of these has one component more than its root.
  for (const char16_t* folder : {u"C:\\VORN\\", u"\\\\server\\share\\VORN\\", u"\\\\?\\C:\\VORN\\", u"/opt/vorn/"})
    EXPECT_FALSE(IsRootFolder(folder)) << ToUtf8(folder);
}

// Both rules refuse what could leave the folder; they differ in what they make of dots.
TEST(Path, SafeRelativePartsNeverLeaveTheFolder) {
  const struct {
    std::u16string name;
    const char16_t* refused;   // the parts joined with '|' under Refuse; null: refused
    const char16_t* resolved;  // the same under Resolve
  } cases[] = {
      {u"VORN.exe", u"VORN.exe", u"VORN.exe"},
      {u"Skins\\Dark/main.png", u"Skins|Dark|main.png", u"Skins|Dark|main.png"},
      {u"a\\.\\b", nullptr, u"a|b"},
      {u"a\\\\b\\", nullptr, u"a|b"},
      {u"a\\..\\b", nullptr, u"b"},
      {u"a\\..", nullptr, nullptr},  // nothing left
      {u"..\\x", nullptr, nullptr},
      {u"a\\..\\..\\x", nullptr, nullptr},
      {u"a\\...\\x", nullptr, nullptr},  // Windows reads "..." as ".."
      {u"a\\. .\\x", nullptr, nullptr},
      {u"a\\.hidden", u"a|.hidden", u"a|.hidden"},
      {u"\\x", nullptr, nullptr},
      {u"/x", nullptr, nullptr},
      {u"\\\\server\\share\\x", nullptr, nullptr},
      {u"C:x", nullptr, nullptr},
      {u"x:stream", nullptr, nullptr},
      {std::u16string(u"a\0b", 3), nullptr, nullptr},
      {u"", nullptr, nullptr},
  };
  // joined turns a result into one text, so an optional result compares with the table's
  // expectation in a single EXPECT_EQ.
  const auto joined = [](const std::optional<std::vector<StringView>>& parts) -> std::optional<String> {
    if (!parts) return std::nullopt;
    String text;
    for (StringView part : *parts) text += (text.empty() ? u"" : u"|") + String(part);
    return text;
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE names the input on both expectations' failures.
    SCOPED_TRACE(ToUtf8(c.name));
    const auto refused = joined(SafeRelativeParts(c.name, TDotComponents::Refuse));
    const auto resolved = joined(SafeRelativeParts(c.name, TDotComponents::Resolve));
    // A null in the table maps to nullopt, so a refused name must come back as nothing, not as an
    // empty list.
    EXPECT_EQ(refused, c.refused ? std::optional<String>(c.refused) : std::nullopt);
    EXPECT_EQ(resolved, c.resolved ? std::optional<String>(c.resolved) : std::nullopt);
  }
}

}  // namespace
}  // namespace dux

#include "core/setup_process.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(SetupProcess, RecognisesUrlsAsTheShellDoes) {
  const struct {
    const char16_t* text;
    bool url;
  } cases[] = {
      {u"https://vorn.example/news", true},          {u"file:\\\\server\\share", true},
      {u"MAILTO:someone@example.com", true},         {u"mailto", false},
      {u"C:\\Program Files\\VORN\\VORN.exe", false}, {u"C:/Program Files/VORN/", false},
      {u"\\\\server\\share\\file", false},           {u"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsShellUrl(c.text), c.url) << dux::ToUtf8(c.text);
}

TEST(SetupProcess, SplitsPathsAtTheLastDelimiter) {
  EXPECT_EQ(FileNamePart(u"C:\\a\\Uninstall.exe"), u"Uninstall.exe");
  EXPECT_EQ(FileNamePart(u"C:x.exe"), u"x.exe");
  EXPECT_EQ(FileNamePart(u"a/b.dat"), u"b.dat");
  EXPECT_EQ(FileNamePart(u"plain"), u"plain");
  EXPECT_EQ(FolderPart(u"C:\\a\\Uninstall.exe"), u"C:\\a\\");
  EXPECT_EQ(FolderPart(u"\"C:\\a b\\Uninstall.exe\""), u"\"C:\\a b\\");
  EXPECT_EQ(FolderPart(u"plain"), u"");
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\Uninstall.exe", u".dat"), u"C:\\a.b\\Uninstall.dat");
  EXPECT_EQ(ChangeFileExt(u"C:\\a.b\\Uninstall", u".dat"), u"C:\\a.b\\Uninstall.dat");
}

TEST(SetupProcess, BuildsTheRelaunchParameters) {
  EXPECT_EQ(ElevatedParameters(1234, u"/AUTO /SILENT"), u"/SKIPUAC=1234 /AUTO /SILENT");
  EXPECT_EQ(ElevatedParameters(0x7FFF00001234LL, u""), u"/SKIPUAC=140733193392692 ");
  EXPECT_EQ(UninstallerParameters(u"C:\\Program Files\\VORN\\", u"/AUTO"),
            u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO");
}

TEST(SetupProcess, AnyFolderInsideTheTemporaryFolderCounts) {
  const char16_t* temp = u"C:\\Users\\x\\AppData\\Local\\Temp\\";
  EXPECT_TRUE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temp\\", temp));
  EXPECT_TRUE(IsSameOrInsideFolder(u"c:\\users\\X\\appdata\\local\\temp", temp));
  EXPECT_TRUE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temp\\Vorn0A1B\\", temp));
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\Users\\x\\AppData\\Local\\Temporary\\", temp));
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\Program Files\\VORN\\", temp));
  EXPECT_FALSE(IsSameOrInsideFolder(u"C:\\", u""));
}

}  // namespace
}  // namespace setup

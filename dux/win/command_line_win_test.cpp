#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <vector>

#include "dux/command_line.h"

namespace dux {
namespace {

// The C runtime's reading of a program's arguments (CommandLineToArgvW), which process viewers, logs and
// the programs that a deployment tool starts use.
std::vector<String> StandardArguments(const String& arguments) {
  const String line = u"Setup.exe " + arguments;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.c_str()), &count);
  if (argv == nullptr) return {};
  std::vector<String> result;
  for (int i = 1; i < count; ++i) result.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return result;
}

TEST(CommandLineWin, TheRelaunchFolderReadsTheSameForTheCRuntime) {
  for (const String folder : {u"C:\\Program Files\\VORN\\", u"C:\\", u"D:\\Apps X\\VORN", u"\\\\srv\\a b\\"}) {
    const String arguments = u"/PATH=" + QuoteArgument(folder) + u" /AUTO /SILENT";
    EXPECT_EQ(StandardArguments(arguments), (std::vector<String>{u"/PATH=" + folder, u"/AUTO", u"/SILENT"}))
        << ToUtf8(arguments);
    String read;
    EXPECT_TRUE(GetSwitchValue(arguments, u"PATH", read));
    EXPECT_EQ(read, folder);
  }
}

// What a launcher that quotes each argument writes reads as the same switches both ways.
TEST(CommandLineWin, ArgumentsQuotedWholeReadAsTheCRuntimeReadsThem) {
  const String arguments = u"\"/AUTO=C:\\Apps X\\VORN\" /SILENT \"/NOBACKUP\"";
  EXPECT_EQ(StandardArguments(arguments), (std::vector<String>{u"/AUTO=C:\\Apps X\\VORN", u"/SILENT", u"/NOBACKUP"}));
  String value;
  EXPECT_TRUE(GetSwitchValue(arguments, u"AUTO", value));
  EXPECT_EQ(value, u"C:\\Apps X\\VORN");
  EXPECT_TRUE(HasSwitch(arguments, u"SILENT"));
  EXPECT_TRUE(HasSwitch(arguments, u"NOBACKUP"));
}

}  // namespace
}  // namespace dux

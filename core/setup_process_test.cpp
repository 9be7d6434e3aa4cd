/*
 * Checks the portable rules: URL recognition against the shell's markers, the exact relaunch
 * parameter texts, and the one-time take of the uninstaller copy's result file in a fresh
 * temporary folder.
 */
#include "core/setup_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/exit_codes.h"
#include "dux/command_line.h"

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

TEST(SetupProcess, BuildsTheRelaunchParameters) {
  EXPECT_EQ(ElevatedParameters(1234, u"/AUTO /SILENT"), u"/SKIPUAC=1234 /AUTO /SILENT");
  // A window value above 32 bits must appear in full.
  EXPECT_EQ(ElevatedParameters(0x7FFF00001234LL, u""), u"/SKIPUAC=140733193392692 ");
  // The folder's trailing backslash is doubled so that the closing quote is not read as escaped.
  EXPECT_EQ(UninstallerParameters(u"C:\\Program Files\\VORN\\", u"/AUTO"),
            u"/PATH=\"C:\\Program Files\\VORN\\\\\" /AUTO");
  String path;
  // Reading the switch back gives the folder with its single trailing backslash.
  EXPECT_TRUE(dux::GetSwitchValue(UninstallerParameters(u"C:\\Program Files\\VORN\\", u"/AUTO"), u"PATH", path));
  EXPECT_EQ(path, u"C:\\Program Files\\VORN\\");
}

}  // namespace
}  // namespace setup

namespace setup {
namespace {

// The uninstaller's copy hands its exit code over through a file; a copy that died hands over nothing.
TEST(SetupProcess, TheUninstallerCopysResultIsTakenOnce) {
  namespace fs = std::filesystem;
  // The random suffix keeps separate runs from sharing a folder.
  const fs::path folder = fs::temp_directory_path() / ("vorn_result_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const String base = dux::FromUtf8(folder.string()) + u"/";
  const struct {
    const char* written;  // null: no file
    int expected;
  } cases[] = {{"0", 0}, {"5", 5}, {nullptr, kExitFailed}, {"", kExitFailed}, {"garbage", kExitFailed}};
  for (const auto& c : cases) {
    // The temporary stream closes at the end of the statement, before the take; the empty case
    // writes a file with no text.
    if (c.written) std::ofstream(folder / dux::ToUtf8(kUninstallerResultFile)) << c.written;
    EXPECT_EQ(TakeUninstallerResult(base), c.expected) << (c.written ? c.written : "none");
    // Every case, the missing file too, must leave no result file behind.
    EXPECT_FALSE(fs::exists(folder / dux::ToUtf8(kUninstallerResultFile)));
  }
  WriteUninstallerResult(base, 2);
  EXPECT_EQ(TakeUninstallerResult(base), 2);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace setup

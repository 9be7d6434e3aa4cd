// Unregistering COM server libraries: a 64-bit one in this process, a 32-bit one through the system's
// 32-bit registration program (observed through the RunAndWait seam: Wine's 64-bit prefix cannot run it).
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/setup_active_x.h"
#include "core/setup_process.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::String;
using dux::win::W;

String WindowsPath(const char* native) {
  String path = dux::FromUtf8(native);
  if (!path.empty() && path[0] == u'/') path = u"Z:" + path;  // Wine's view of the build folder
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

// Records the programs RunAndWait is asked to start, and starts none.
class RecordedRuns {
 public:
  RecordedRuns() {
    SetRunAndWaitHandler([this](const String& command_line, uint32_t* exit_code) {
      runs.push_back(command_line);
      if (exit_code) *exit_code = 0;
      return true;
    });
  }
  ~RecordedRuns() { SetRunAndWaitHandler(nullptr); }
  std::vector<String> runs;
};

String SystemFolder32() {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemWow64DirectoryW(folder, MAX_PATH);
  return n && n < MAX_PATH ? dux::win::FromW(folder, n) : String();
}

TEST(SetupActiveX, CallsDllUnregisterServerOfA64BitLibraryAndUnloadsIt) {
  const String folder = CreatePrivateTempFolder();
  const String library = folder + u"vorn_menu64.dll";
  const String marker = folder + u"marker.txt";
  ASSERT_TRUE(CopyFileW(W(WindowsPath(ACTIVEX_TEST_SERVER)), W(library), FALSE));
  SetEnvironmentVariableW(L"VORN_ACTIVEX_MARKER", W(marker));
  RecordedRuns recorded;

  TSetupActiveX::Unregister(library);
  EXPECT_TRUE(dux::FileExists(marker));
  EXPECT_EQ(GetModuleHandleW(W(library)), nullptr);
  EXPECT_TRUE(dux::RemoveFile(library));  // no longer in use

  TSetupActiveX::Unregister(folder + u"missing.dll");  // silently nothing
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  TSetupActiveX::Unregister(dux::win::FromW(system) + u"\\version.dll");  // no such export: load and unload
  EXPECT_TRUE(recorded.runs.empty());

  SetEnvironmentVariableW(L"VORN_ACTIVEX_MARKER", nullptr);
  dux::RemoveFile(marker);
  RemoveDirectoryW(W(folder));
}

TEST(SetupActiveX, A32BitLibraryGoesToTheSystems32BitRegistrationProgram) {
  const String folder = CreatePrivateTempFolder() + u"Program Files\\";
  ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr));
  const String library = folder + u"vorn_menu32.dll";
  ASSERT_TRUE(CopyFileW(W(WindowsPath(ACTIVEX_TEST_SERVER32)), W(library), FALSE));
  ASSERT_EQ(TSetupActiveX::ImageMachine(library), TSetupActiveX::kMachineI386);
  ASSERT_NE(SystemFolder32(), u"");
  RecordedRuns recorded;

  TSetupActiveX::Unregister(library);

  ASSERT_EQ(recorded.runs.size(), 1u);
  EXPECT_EQ(recorded.runs[0], u"\"" + SystemFolder32() + u"\\regsvr32.exe\" /s /u \"" + library + u"\"");
  EXPECT_EQ(GetModuleHandleW(W(library)), nullptr);
  EXPECT_TRUE(dux::RemoveFile(library));
  RemoveDirectoryW(W(folder));
  RemoveDirectoryW(W(dux::FolderPart(folder.substr(0, folder.size() - 1))));
}

}  // namespace
}  // namespace setup

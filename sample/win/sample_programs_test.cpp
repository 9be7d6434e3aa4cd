// The sample release's own programs, run for real: VORN.exe must be findable and closable the way the
// installer closes it, and the add-on installer must record the switches it was given.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dux/win/handle.h"

namespace {

std::wstring ProgramBeside(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

struct Process {
  dux::win::UniqueHandle handle;
  DWORD id = 0;
};

Process Start(const std::wstring& program, const std::wstring& arguments) {
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the program, error " << GetLastError();
    return {};
  }
  CloseHandle(pi.hThread);
  return {dux::win::UniqueHandle(pi.hProcess), pi.dwProcessId};
}

// The top-level window of the given class that belongs to the given process, waiting for it to appear.
HWND WaitForWindow(const wchar_t* class_name, DWORD process_id) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    for (HWND w = FindWindowExW(nullptr, nullptr, class_name, nullptr); w;
         w = FindWindowExW(nullptr, w, class_name, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process_id) return w;
    }
    Sleep(50);
  }
  return nullptr;
}

DWORD WaitForExit(const Process& p) {
  if (WaitForSingleObject(p.handle.get(), 20000) != WAIT_OBJECT_0) {
    TerminateProcess(p.handle.get(), 99);
    ADD_FAILURE() << "the program did not end";
    return 99;
  }
  DWORD code = 0;
  GetExitCodeProcess(p.handle.get(), &code);
  return code;
}

TEST(SamplePrograms, VornWindowIsFoundByItsClassAndEndsOnClose) {
  Process vorn = Start(ProgramBeside(L"VORN.exe"), L"");
  ASSERT_TRUE(vorn.handle);
  WaitForInputIdle(vorn.handle.get(), 10000);
  HWND window = WaitForWindow(L"TVORNMainForm", vorn.id);
  ASSERT_NE(window, nullptr);

  // The installer derives the installed folder from the executable of the window's process.
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(vorn.handle.get(), 0, image, &size));
  EXPECT_EQ(CompareStringOrdinal(image, -1, ProgramBeside(L"VORN.exe").c_str(), -1, TRUE), CSTR_EQUAL);

  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(vorn), 0u);
}

TEST(SamplePrograms, AddonInstallerRecordsItsSwitches) {
  wchar_t* raw = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw)));
  const std::wstring log = std::wstring(raw) + L"\\VORN Extras\\install.log";
  CoTaskMemFree(raw);
  DeleteFileW(log.c_str());

  for (const wchar_t* switches : {L"/S /NOASSOC /VIEWER ", L"/S "}) {
    Process extras = Start(ProgramBeside(L"VornExtras.exe"), switches);
    ASSERT_TRUE(extras.handle);
    EXPECT_EQ(WaitForExit(extras), 0u);
  }
  std::ifstream in(std::filesystem::path(log), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "/S /NOASSOC /VIEWER \r\n/S \r\n");
}

}  // namespace

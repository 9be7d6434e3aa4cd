// VornExtras.exe: the add-on installer that the setup offers on its add-ons page. It installs nothing; it
// records the switches it was started with as one line of "%LOCALAPPDATA%\VORN Extras\install.log", so that
// a run of the setup can be checked from outside.
#include <shlobj.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

struct HandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using UniqueFile = std::unique_ptr<void, HandleCloser>;

struct TaskMemFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

std::string ToUtf8(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  wchar_t* raw = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &raw))) return 1;
  std::unique_ptr<wchar_t, TaskMemFree> base(raw);
  const std::wstring folder = std::wstring(base.get()) + L"\\VORN Extras";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 2;

  UniqueFile log(CreateFileW((folder + L"\\install.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (log.get() == INVALID_HANDLE_VALUE) {
    log.release();
    return 3;
  }
  const std::string line = ToUtf8(command_line ? command_line : L"") + "\r\n";
  DWORD written = 0;
  if (!WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return 4;
  return 0;
}

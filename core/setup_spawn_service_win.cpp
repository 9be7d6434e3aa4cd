#include <windows.h>

#include "core/setup_process.h"
#include "core/setup_spawn_service.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::W;

constexpr wchar_t kClassName[] = L"TSetupSpawnService";

// The service of the process: the window its requests go to (the first instance's, or one of its own that
// it owns), the message token, and the one process whose requests it serves.
struct TSpawnState {
  dux::win::UniqueHWnd own;
  HWND window = nullptr;
  UINT token = 0;
  DWORD trusted_process = 0;
};
// Destroyed at the process's end on the main thread, which made the window.
TSpawnState g_state;

// A request counts only when the window in wParam belongs to the process that this instance started.
bool FromTrustedSender(WPARAM sender) {
  if (g_state.trusted_process == 0 || sender == 0) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(sender), &process);
  return process == g_state.trusted_process;
}

LRESULT CALLBACK SpawnWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA && lp != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (data->dwData == g_state.token) {
      if (!FromTrustedSender(wp)) return FALSE;
      String text;
      if (data->cbData >= 2 && data->lpData) text.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
      ShellOpen(text);
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterSpawnClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(wc.hInstance, kClassName, &wc)) return;
  wc.lpfnWndProc = SpawnWindowProc;
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) dux::win::RaiseLastOSError();
}

dux::win::UniqueHWnd CreateSpawnWindow() {
  RegisterSpawnClass();
  dux::win::UniqueHWnd window(CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                              nullptr, GetModuleHandleW(nullptr), nullptr));
  if (!window) dux::win::RaiseLastOSError();
  return window;
}

}  // namespace

void TSetupSpawnService::Initialize(intptr_t window) {
  if (g_state.window) throw dux::Exception(u"SpawnService is already initialized");
  if (window != 0) {
    g_state.window = reinterpret_cast<HWND>(window);
  } else {
    g_state.own = CreateSpawnWindow();
    g_state.window = g_state.own.get();
  }
  g_state.token = RegisterWindowMessageW(L"SpawnToken");
}

void TSetupSpawnService::Spawn(const String& command_text) {
  if (g_state.window && !g_state.own) {
    // The first instance checks that the request comes from the process it started: name a window of
    // this process as the sender.
    RegisterSpawnClass();
    dux::win::UniqueHWnd sender(CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                                nullptr, GetModuleHandleW(nullptr), nullptr));
    COPYDATASTRUCT data{};
    data.dwData = g_state.token;
    data.cbData = static_cast<DWORD>(command_text.size() * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(command_text.data());
    SendMessageW(g_state.window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender.get()), reinterpret_cast<LPARAM>(&data));
    return;
  }
  if (IsWindowsVistaOrLater()) {
    // By its full path: a bare "Explorer.exe" is looked for in the current directory first, which is often
    // the user's Downloads folder, and this process is elevated.
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    const String explorer =
        n && n < MAX_PATH ? dux::win::FromW(windows, n) + u"\\explorer.exe" : String(u"C:\\Windows\\explorer.exe");
    ShellOpen(IsRunningUnderWine() ? u"Explorer" : explorer, command_text);
  } else {
    ShellOpen(command_text);
  }
}

void TSetupSpawnService::TrustProcess(uint32_t process_id) { g_state.trusted_process = process_id; }

void TSetupSpawnService::Finalize() {
  g_state.own.reset();
  g_state.window = nullptr;
  g_state.trusted_process = 0;
}

intptr_t TSetupSpawnService::SpawnWindow() { return reinterpret_cast<intptr_t>(g_state.window); }
bool TSetupSpawnService::SpawnOwner() { return static_cast<bool>(g_state.own); }
uint32_t TSetupSpawnService::SpawnTokenMessage() { return g_state.token; }

}  // namespace setup

#include <windows.h>

#include "core/setup_process.h"
#include "core/setup_spawn_service.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::W;

constexpr wchar_t kClassName[] = L"TSetupSpawnService";

HWND g_window = nullptr;
bool g_owner = false;
UINT g_token = 0;
DWORD g_trusted_process = 0;

// A request counts only when the window in wParam belongs to the process that this instance started.
bool FromTrustedSender(WPARAM sender) {
  if (g_trusted_process == 0 || sender == 0) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(sender), &process);
  return process == g_trusted_process;
}

LRESULT CALLBACK SpawnWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA && lp != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (data->dwData == g_token) {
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

HWND CreateSpawnWindow() {
  RegisterSpawnClass();
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) dux::win::RaiseLastOSError();
  return window;
}

// Ends the service with the process, as the window must be destroyed by the thread that made it.
struct Finalizer {
  ~Finalizer() { TSetupSpawnService::Finalize(); }
} g_finalizer;

}  // namespace

void TSetupSpawnService::Initialize(intptr_t window) {
  if (g_window) throw dux::Exception(u"SpawnService is already initialized");
  if (window != 0) {
    g_window = reinterpret_cast<HWND>(window);
    g_owner = false;
  } else {
    g_window = CreateSpawnWindow();
    g_owner = true;
  }
  g_token = RegisterWindowMessageW(L"SpawnToken");
}

void TSetupSpawnService::Spawn(const String& command_text) {
  if (g_window && !g_owner) {
    // The first instance checks that the request comes from the process it started: name a window of
    // this process as the sender.
    RegisterSpawnClass();
    dux::win::UniqueHWnd sender(CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                                nullptr, GetModuleHandleW(nullptr), nullptr));
    COPYDATASTRUCT data{};
    data.dwData = g_token;
    data.cbData = static_cast<DWORD>(command_text.size() * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(command_text.data());
    SendMessageW(g_window, WM_COPYDATA, reinterpret_cast<WPARAM>(sender.get()), reinterpret_cast<LPARAM>(&data));
    return;
  }
  if (IsWindowsVistaOrLater()) {
    ShellOpen(IsRunningUnderWine() ? u"Explorer" : u"Explorer.exe", command_text);
  } else {
    ShellOpen(command_text);
  }
}

void TSetupSpawnService::TrustProcess(uint32_t process_id) { g_trusted_process = process_id; }

void TSetupSpawnService::Finalize() {
  if (g_owner && g_window) DestroyWindow(g_window);
  g_window = nullptr;
  g_owner = false;
  g_trusted_process = 0;
}

intptr_t TSetupSpawnService::SpawnWindow() { return reinterpret_cast<intptr_t>(g_window); }
bool TSetupSpawnService::SpawnOwner() { return g_owner; }
uint32_t TSetupSpawnService::SpawnTokenMessage() { return g_token; }

}  // namespace setup

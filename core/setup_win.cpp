// The session's hidden window: notifications from the worker become messages
// sent to it, so that every listener runs on the main thread while the worker
// waits.
#include <windows.h>

#include "core/setup.h"
#include "dux/exception.h"
#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"
#include "dux/win/os_error.h"

namespace setup {

namespace {

constexpr wchar_t kWindowClass[] = L"TSetup";

LRESULT CALLBACK SetupWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* setup = reinterpret_cast<TSetup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (setup && message == WM_USER) {
    // No exception may cross into the system's frames (or back to the sending
    // thread).
    try {
      setup->DispatchNotify(int32_t(uint32_t(wParam)), lParam);
    } catch (...) {
    }
    return 0;
  }
  // Copy data only from ourselves: any process may send it to a window it can
  // find.
  if (setup && message == WM_COPYDATA && lParam != 0 && reinterpret_cast<HWND>(wParam) == hwnd) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    try {
      const size_t length = data->lpData ? data->cbData / 2 : 0;
      const dux::String text(static_cast<const char16_t*>(data->lpData), length);
      setup->DispatchNotify(int32_t(uint32_t(data->dwData)), reinterpret_cast<intptr_t>(&text));
    } catch (...) {
    }
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, kWindowClass, &wc)) return;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) dux::win::RaiseLastOSError();
}

}  // namespace

// Owns the window; the window forgets its session before it goes, so that no late message reaches it.
class TSessionWindow {
 public:
  explicit TSessionWindow(HWND hwnd) : hwnd_(hwnd) {}
  ~TSessionWindow() { SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0); }
  HWND Get() const { return hwnd_.get(); }

 private:
  dux::win::UniqueHWnd hwnd_;
};

void TSessionWindowDeleter::operator()(TSessionWindow* window) const { delete window; }

std::unique_ptr<TSessionWindow, TSessionWindowDeleter> TSetup::CreateWindowFor(TSetup& setup) {
  if (!dux::win::IsMainThread()) throw dux::EInvalidOperation(u"Cannot create window in non-main thread");
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance);
  const HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    instance, nullptr);
  if (!hwnd) dux::win::RaiseLastOSError();
  std::unique_ptr<TSessionWindow, TSessionWindowDeleter> window(new TSessionWindow(hwnd));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&setup));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SetupWndProc));
  return window;
}

void* TSetup::Handle() const { return window_ ? window_->Get() : nullptr; }

void TSetup::SendNotify(int32_t code, int32_t param) {
  SendMessageW(window_->Get(), WM_USER, WPARAM(intptr_t(code)), LPARAM(intptr_t(param)));
}

void TSetup::SendNotifyText(int32_t code, dux::StringView text) {
  COPYDATASTRUCT data{};
  data.dwData = ULONG_PTR(intptr_t(code));
  data.cbData = DWORD(text.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(text.data());
  SendMessageW(window_->Get(), WM_COPYDATA, reinterpret_cast<WPARAM>(window_->Get()), reinterpret_cast<LPARAM>(&data));
}

void TSetup::Synchronize(const std::function<void()>& call) { dux::win::Synchronize(call); }

dux::String TSetup::ExpandPathForm(dux::StringView path) {
  dux::String result(path);
  const auto expand = [&result](DWORD (*api)(const wchar_t*, wchar_t*, DWORD)) {
    const DWORD size = api(dux::win::W(result), nullptr, 0);
    if (size == 0) return;  // the system gives no other form
    std::wstring buffer(size, L'\0');
    const DWORD length = api(dux::win::W(result), buffer.data(), size);
    if (length > 0 && length < size) result = dux::win::FromW(buffer.data(), length);
  };
  if (result.find(u".\\") != dux::String::npos) {
    expand([](const wchar_t* p, wchar_t* b, DWORD n) { return GetFullPathNameW(p, n, b, nullptr); });
  }
  if (result.find(u'~') != dux::String::npos) {
    expand([](const wchar_t* p, wchar_t* b, DWORD n) { return GetLongPathNameW(p, b, n); });
  }
  return result;
}

}  // namespace setup

/*
 * Provides the window layer that the dux controls rest on: helpers for DPI, fonts, colours and
 * system functions, an application singleton, and window, custom-control and form classes.
 * TDUXApplication tracks live forms, caches brushes, reads the dark-mode setting and runs the
 * message loop. The loop ends when the main form's handle is gone or when Fail has stored an
 * exception from a window procedure. A window whose class CreateHandle registers is bound to its
 * object in WindowProc on WM_NCCREATE and unbound on WM_NCDESTROY. HandleMessage first reflects
 * child notifications back to the control objects, then paints, lays out controls and moves the
 * focus; TDUXForm adds closing rules, DPI changes and the dark-mode refresh.
 */
#include "dux/win/form.h"

#include <commctrl.h>

#include <algorithm>

#include "dux/win/controls.h"
#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// ReadDarkMode opens this key under HKEY_CURRENT_USER to read AppsUseLightTheme.
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

template <typename F>
F User32Function(const char* name) {
  // Returns null when the export is missing, so callers check before calling.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Resolved once. When the function is absent, the window is null or the function returns 0, the
  // screen DC's LOGPIXELSY is used instead.
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  const HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  // Falls back to 96 when no DC can be had or it reports no positive value.
  return dpi > 0 ? UINT(dpi) : 96;
}

UniqueHFont CreateSkinFont(int points, int dpi, bool bold, bool underline, const wchar_t* face) {
  LOGFONTW font{};
  // A negative height asks for the character height in pixels: 9 points at 96 dpi gives -MulDiv(9,
  // 96, 72) = -12.
  font.lfHeight = -MulDiv(points, dpi, 72);
  font.lfWeight = bold ? FW_SEMIBOLD : FW_NORMAL;
  font.lfUnderline = underline;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  // Cuts a long face name to fit LF_FACESIZE, terminator included.
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  UniqueHFont handle(CreateFontIndirectW(&font));
  if (!handle) RaiseLastOSError(u"CreateFontIndirect");
  return handle;
}

// TDUXColor keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x336699 gives
// RGB(0x33, 0x66, 0x99).
COLORREF ToColorRef(TDUXColor color) { return RGB(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF); }

FARPROC SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  // A module that is not loaded yet is loaded from the system directory only, and nothing here
  // frees it.
  if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? GetProcAddress(module, name) : nullptr;
}

// --- TDUXApplication

TDUXApplication::TDUXApplication() : dark_(ReadDarkMode()) {
  // Registers the standard and progress control classes for the process.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
}

TDUXApplication& TDUXApplication::Instance() {
  // A function-local static, built on the first call, which is when the dark-mode setting is first
  // read.
  static TDUXApplication application;
  return application;
}

bool TDUXApplication::ReadDarkMode() {
  HKEY raw = nullptr;
  // Without the Personalize key, DUXDarkMode decides from the window colour, packed in the same
  // bit layout as TDUXColor.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    return DUXDarkMode(false, std::nullopt,
                       TDUXColor(GetRValue(window)) << 16 | GetGValue(window) << 8 | GetBValue(window));
  }
  const UniqueHKey key(raw);
  DWORD value = 0, size = sizeof(value), type = 0;
  std::optional<uint32_t> light;
  if (RegQueryValueExW(key.get(), L"AppsUseLightTheme", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD)
    light = value;
  return DUXDarkMode(true, light, 0);
}

HBRUSH TDUXApplication::Brush(TDUXColor color) {
  // A linear search of the cached brushes. A new colour creates one brush that stays in brushes_
  // for the application's life.
  for (const auto& [c, brush] : brushes_) {
    if (c == color) return brush.get();
  }
  brushes_.emplace_back(color, UniqueHBrush(CreateSolidBrush(ToColorRef(color))));
  return brushes_.back().second.get();
}

void TDUXApplication::RefreshDarkMode() { SetDarkMode(ReadDarkMode()); }

void TDUXApplication::SetDarkMode(bool dark) {
  // Without a change, nothing is repainted.
  if (dark == dark_) return;
  dark_ = dark;
  // Iterates over a copy, so forms_ may change while a form handles the calls.
  for (TDUXForm* form : std::vector<TDUXForm*>(forms_)) {
    form->SkinChanged();
    form->ColorsChanged();
  }
}

void TDUXApplication::AddForm(TDUXForm* form) { forms_.push_back(form); }

// Removes every entry for the form, so a duplicate registration leaves nothing behind.
void TDUXApplication::RemoveForm(TDUXForm* form) { std::erase(forms_, form); }

HWND TDUXApplication::MainWindow() const {
  // The first registered form with a live window counts as the main one.
  for (const TDUXForm* form : forms_)
    if (form->Handle() && IsWindow(form->Handle())) return form->Handle();
  return nullptr;
}

void TDUXApplication::Run(const TDUXForm& mainForm) {
  MSG msg;
  // Ends when the main form's handle is gone or Fail has stored an exception.
  while (mainForm.Handle() && !failure_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT and -1 on an error; only the quit is posted again.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(int(msg.wParam));  // for whoever runs the loop outside ours
      break;
    }
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // Only messages for windows whose top-level ancestor is a registered form go to
    // IsDialogMessageW, which handles Tab and arrow-key navigation and consumes the messages it
    // handles.
    const bool ours =
        root && std::any_of(forms_.begin(), forms_.end(), [root](TDUXForm* f) { return f->Handle() == root; });
    if (ours && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // std::exchange clears failure_ before the rethrow, so a later Run starts without it.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TDUXApplication::Fail(std::exception_ptr error) {
  // Keeps only the first exception; later ones are dropped.
  if (!failure_) failure_ = std::move(error);
  PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the loop, which then ends
}

// --- TDUXWindow

TDUXWindow::~TDUXWindow() {
  // Controls go first, while their parent still exists; then the window forgets this object.
  controls_.clear();
  // After this, WindowProc finds no object and sends any later message straight to DefWindowProcW.
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TDUXWindow::CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, const RECT& bounds,
                              StringView text) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // Registers the class on first use with WindowProc as its procedure. A class that
  // GetClassInfoExW already knows keeps its own procedure, so such windows do not pass through
  // WindowProc.
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(instance, L"MAINICON");
    wc.lpszClassName = className;
    // Another registration of the same name in between is accepted.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError(u"RegisterClassEx");
  }
  const String caption(text);
  const HWND window =
      CreateWindowExW(exStyle, className, W(caption), style, bounds.left, bounds.top, bounds.right - bounds.left,
                      bounds.bottom - bounds.top, parent, nullptr, instance, this);
  if (!window) RaiseLastOSError(u"CreateWindowEx " + FromW(className));
  if (window_.get() != window) window_.reset(window);  // normally set already while the window was created
  // The DPI is read from the window now that it exists.
  dpi_ = int(WindowDpi(window));
}

LRESULT CALLBACK TDUXWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message here that carries the creation parameter; binding at this
  // point lets the later creation messages reach HandleMessage.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TDUXWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_.reset(window);
  }
  auto* self = reinterpret_cast<TDUXWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that arrive before the binding, or after it is cleared, get default handling.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    (void)self->window_.release();  // the system destroyed it
    return DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    TDUXApplication::Instance().Fail(std::current_exception());
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT TDUXWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(Handle(), message, wParam, lParam);
}

// Sends messages that a parent receives about a child back to that child's control object; false
// leaves the message to the parent's own handling.
bool TDUXWindow::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      // For the colour messages, lParam is the child control's window.
      if (TDUXControl* control = TDUXControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
        HBRUSH brush = nullptr;
        if (control->OnColor(reinterpret_cast<HDC>(wParam), brush)) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      TDUXControl* control = TDUXControl::FromHandle(item->hwndItem);
      // The result is set to TRUE even when no control draws, but a false return sends the message
      // on to the parent's own handling.
      result = TRUE;
      return control && control->OnDrawItem(*item);
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      TDUXControl* control = TDUXControl::FromHandle(header->hwndFrom);
      return control && control->OnNotify(*header, result);
    }
    case WM_COMMAND:
      // Commands with lParam 0, such as those from menus, are not reflected; the notification code
      // is in the high word.
      if (TDUXControl* control = lParam ? TDUXControl::FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr) {
        control->OnCommand(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    default: return false;
  }
}

LRESULT TDUXWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Reflect(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND: return 1;  // Paint fills everything, without flicker
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(Handle(), &ps);
      RECT client;
      GetClientRect(Handle(), &client);
      Paint(dc, client);
      EndPaint(Handle(), &ps);
      return 0;
    }
    // Each resize runs the whole layout again.
    case WM_SIZE: LayoutControls(); return 0;
    case WM_NEXTDLGCTL: {
      // A control that keeps Tab for itself (the rich-edit licence viewer) asks its dialog to move the
      // focus on; our windows are no dialogs, so they do what the dialog manager would, for the whole form.
      const HWND root = GetAncestor(Handle(), GA_ROOT);
      // A nonzero LOWORD means wParam is the target window; otherwise a nonzero wParam means
      // moving backwards through the tab order.
      const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                       : GetNextDlgTabItem(root, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (next) {
        SetFocus(next);
        // Reached by the keyboard: the focus shows.
        SendMessageW(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      }
      return 0;
    }
    default: return Default(message, wParam, lParam);
  }
}

void TDUXWindow::Paint(HDC dc, const RECT& client) {
  // The base paint fills the client area with the skin's window colour.
  FillRect(dc, &client, TDUXApplication::Instance().Brush(TDUXApplication::Instance().Skin().Window));
}

void TDUXWindow::LayoutControls() {
  if (!Handle()) return;
  RECT rest;
  GetClientRect(Handle(), &rest);
  // Edges first, then what remains for the client-aligned control.
  for (const TDUXAlign pass : {TDUXAlign::Top, TDUXAlign::Bottom, TDUXAlign::None, TDUXAlign::Client}) {
    for (const auto& control : controls_) {
      // Controls placed by their owner are skipped in every pass.
      if (control->Align() != pass || control->PlacedByOwner()) continue;
      const TDUXMargins& m = control->Margins();
      const TDUXRect& b = control->Bounds();
      // For Top and Bottom only the height of the design bounds counts; the width comes from the
      // remaining area.
      const int height = Scale(b.bottom - b.top);
      RECT r{};
      switch (pass) {
        // None uses the scaled design bounds and ignores the margins and the remaining area.
        case TDUXAlign::None: r = RECT{Scale(b.left), Scale(b.top), Scale(b.right), Scale(b.bottom)}; break;
        case TDUXAlign::Top:
          // With Scale leaving values unchanged, a Top control of height 20 with all margins 4 in
          // a client starting at 0 spans 4 to 24, and the remaining area then starts at 28.
          r = RECT{rest.left + Scale(m.Left), rest.top + Scale(m.Top), rest.right - Scale(m.Right), 0};
          r.bottom = r.top + height;
          rest.top = r.bottom + Scale(m.Bottom);
          break;
        case TDUXAlign::Bottom:
          r = RECT{rest.left + Scale(m.Left), 0, rest.right - Scale(m.Right), rest.bottom - Scale(m.Bottom)};
          r.top = r.bottom - height;
          rest.bottom = r.top - Scale(m.Top);
          break;
        case TDUXAlign::Client:
          // Client takes whatever Top and Bottom left, inside its own margins.
          r = RECT{rest.left + Scale(m.Left), rest.top + Scale(m.Top), rest.right - Scale(m.Right),
                   rest.bottom - Scale(m.Bottom)};
          break;
      }
      control->Place(r, dpi_);
    }
  }
}

void TDUXWindow::ChangeScale(int dpi) {
  dpi_ = dpi;
  LayoutControls();
}

void TDUXWindow::SkinChanged() {
  // Each control updates first; the window and all its child windows are then invalidated and
  // erased.
  for (const auto& control : controls_) control->SkinChanged();
  Invalidate();
}

void TDUXWindow::Invalidate() {
  if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- TDUXCustomControl

void TDUXCustomControl::CreateChild(const wchar_t* className, HWND parent) {
  // Starts hidden and zero-sized: without WS_VISIBLE, the bounds come later from SetBounds.
  CreateHandle(className, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, parent, RECT{});
}

void TDUXCustomControl::SetBounds(const RECT& bounds) {
  SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// SW_SHOWNA shows the control without activating it.
void TDUXCustomControl::SetVisible(bool visible) { ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE); }

bool TDUXCustomControl::Visible() const { return IsWindowVisible(Handle()) != FALSE; }

// --- TDUXForm

namespace {
// No sizing border and no maximize box; the size comes from Resize.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
}  // namespace

TDUXForm::~TDUXForm() { TDUXApplication::Instance().RemoveForm(this); }

void TDUXForm::CreateForm(const wchar_t* className, StringView caption, int clientWidth, int clientHeight, HWND owner) {
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  // An owned form gets a dialog frame and no WS_EX_APPWINDOW, while an unowned one gets
  // WS_EX_APPWINDOW.
  const DWORD exStyle = owner ? WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME : kFormExStyle;
  // Created with the unscaled client size as its window size; Resize then sets the scaled size
  // with the real frame.
  CreateHandle(className, kFormStyle, exStyle, owner, RECT{0, 0, clientWidth, clientHeight}, caption);
  TDUXApplication::Instance().AddForm(this);
  Resize();
  RECT r;
  GetWindowRect(Handle(), &r);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // Without monitor information, the form stays where the system put it.
  if (!GetMonitorInfoW(MonitorFromWindow(owner ? owner : Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT area = monitor.rcWork;
  // The form is centred on a visible owner, otherwise on the monitor's work area.
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // On the owner, but never with its title bar off the screen.
  const int left = std::clamp<int>(area.left + (area.right - area.left - width) / 2, monitor.rcWork.left,
                                   std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
  const int top = std::clamp<int>(area.top + (area.bottom - area.top - height) / 2, monitor.rcWork.top,
                                  std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - height));
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDUXForm::Resize() {
  // The frame as it is, not as the metrics of the new DPI say: a per-monitor window's title bar keeps its
  // size on another monitor (and under Wine it never scales).
  RECT window, client;
  GetWindowRect(Handle(), &window);
  GetClientRect(Handle(), &client);
  // The frame's size is the window minus the client area, both as the window is now.
  const int frameWidth = window.right - window.left - client.right;
  const int frameHeight = window.bottom - window.top - client.bottom;
  SetWindowPos(Handle(), nullptr, 0, 0, Scale(clientWidth_) + frameWidth, Scale(clientHeight_) + frameHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TDUXForm::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
}

// Posted, so CloseQuery runs later from the message loop rather than inside the caller.
void TDUXForm::Close() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TDUXForm::EnableCloseBox(bool enable) {
  if (const HMENU menu = GetSystemMenu(Handle(), FALSE))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  // The title bar's close box follows the menu once the frame is redrawn.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

LRESULT TDUXForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // CloseQuery may refuse. Returning 0 in either case keeps the default handling from
      // destroying the window.
      if (CloseQuery()) DestroyWindow(Handle());
      return 0;
    case WM_DESTROY:
      // No WM_QUIT: a window that failed while it was built is destroyed before any loop runs, and a quit
      // message would close the error box that follows at once. A window destroyed while a message sent
      // from another thread was handled inside GetMessage would leave the loop waiting: wake it.
      TDUXApplication::Instance().RemoveForm(this);
      PostMessageW(nullptr, WM_NULL, 0, 0);
      return 0;
    // Tells IsDialogMessageW which control Enter presses; 0 means there is none.
    case DM_GETDEFID: return defaultId_ ? MAKELRESULT(defaultId_, DC_HASDEFID) : 0;
    case WM_COMMAND:
      if (lParam == 0 && LOWORD(wParam) == IDCANCEL) return 0;  // Escape never closes
      break;
    case WM_SYSCOMMAND:
      // The menu's Close command is greyed once the work is done, but Alt+F4 would still send it.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        const HMENU menu = GetSystemMenu(Handle(), FALSE);
        if (menu && (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED)) return 0;
      }
      break;
    case WM_DPICHANGED: {
      // The new DPI is in the high word.
      SetDpi(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      // Only the suggested position is taken; Resize sets the size from the measured frame.
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // Resize needs the new DPI, and ChangeScale then lays out the controls in the resized client
      // area.
      Resize();
      ChangeScale(Dpi());
      DpiChanged();
      Invalidate();
      return 0;
    }
    case WM_SETTINGCHANGE:
      // Only the "ImmersiveColorSet" setting change rereads the dark mode.
      if (lParam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0)
        TDUXApplication::Instance().RefreshDarkMode();
      break;
    case WM_SYSCOLORCHANGE: TDUXApplication::Instance().RefreshDarkMode(); break;
    default: break;
  }
  // Every case that breaks above, and every unlisted message, goes on to the base handling, which
  // begins with control reflection.
  return TDUXWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dux::win

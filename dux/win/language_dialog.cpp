/*
 * Shows a small topmost window where the user picks a language from a combo box with icons, in its
 * own modal loop. The constructor registers the class, creates the window with the combo and an OK
 * button, lays them out for the window's DPI and centres it. Initialize fills the combo from
 * EnumLanguages and selects a default from the user's UI language. ShowModal pumps messages until
 * OK or closing sets modalResult_, then hides the window, and SelectedLanguage returns the chosen
 * item's Data. The window procedure finds the object through GWLP_USERDATA. IconFromFileBytes
 * picks the best picture out of icon-file bytes.
 */
#include "dux/win/language_dialog.h"

#include <vector>

#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// The OK button uses IDOK instead, so that Enter and its click arrive as the same command.
constexpr int kComboId = 100;
// Layout at 96 dots per inch.
constexpr int kClientWidth = 220;
constexpr int kClientHeight = 75;
constexpr int kComboMargin = 8;
constexpr int kButtonSideMargin = 60;
constexpr int kButtonBottomMargin = 8;
constexpr int kButtonHeight = 25;
constexpr int kDropDownHeight = 200;
constexpr int kIconSize = 16;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets the dialog manager move the focus among the children, WS_EX_TOPMOST
// keeps the window above others, and WS_EX_APPWINDOW gives it a taskbar button.
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

// MulDiv rounds: 220 at 144 DPI gives 330.
int Scale(int value, UINT dpi) { return MulDiv(value, int(dpi), 96); }

// The per-monitor functions exist from Windows 10 on; older systems get the screen's resolution.
template <typename F>
F User32Function(const char* name) {
  // Null when this system's user32 lacks the export; every caller tests for that before calling.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once per process.
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow) {
    const UINT dpi = getDpiForWindow(hwnd);
    // Zero comes back for a window the function cannot resolve, which falls through to the
    // screen's DPI.
    if (dpi != 0) return dpi;
  }
  const HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  // 96 when there is no screen DC or it reports no positive value.
  return dpi > 0 ? UINT(dpi) : 96;
}

UniqueHFont MessageFont(UINT dpi) {
  using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = User32Function<ForDpiFn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // The metrics come back already sized for dpi.
  if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi))
    return UniqueHFont(CreateFontIndirectW(&metrics.lfMessageFont));
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return UniqueHFont();
  // The older call reports the font at the screen's DPI, so it is rescaled: a height of -12 at 96
  // becomes -18 at 144, keeping the sign.
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, int(dpi), int(WindowDpi(nullptr)));
  return UniqueHFont(CreateFontIndirectW(&metrics.lfMessageFont));
}

void RegisterWindowClass(const wchar_t* className, WNDPROC proc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // An existing class is left as it is, so a second dialog reuses the first registration.
  if (GetClassInfoExW(instance, className, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  // A class registered between the check and this call is not an error.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError(u"RegisterClassEx");
}

// Little-endian; callers must have checked that at + 2 bytes lie within b.
uint16_t Word(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t DWord(std::string_view b, size_t at) { return uint32_t(Word(b, at)) | uint32_t(Word(b, at + 2)) << 16; }

}  // namespace

UniqueHIcon IconFromFileBytes(std::string_view bytes, int size) {
  // ICONDIR (6 bytes: reserved 0, type 1, count), then 16-byte entries: width, height (0 means 256),
  // colours, reserved, planes, bit count, size of the image, offset of the image.
  if (bytes.size() < 6 || Word(bytes, 0) != 0 || Word(bytes, 2) != 1) return UniqueHIcon();
  const size_t count = Word(bytes, 4);
  // Checking 6 + 16 × count up front lets the loop read every entry without further bounds checks.
  if (count == 0 || bytes.size() < 6 + 16 * count) return UniqueHIcon();
  // best == count means no entry has been chosen yet.
  size_t best = count;
  int bestWidth = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const int width = uint8_t(bytes[entry]) == 0 ? 256 : uint8_t(bytes[entry]);
    // 64 bits, so offset + length cannot wrap before the comparison.
    const uint64_t length = DWord(bytes, entry + 8), offset = DWord(bytes, entry + 12);
    if (length == 0 || offset + length > bytes.size()) continue;
    // The smallest picture at least as large as wanted, else the largest.
    const bool better = best == count || (bestWidth < size ? width > bestWidth : width >= size && width < bestWidth);
    if (better) best = i, bestWidth = width;
  }
  // No entry had data inside the bytes.
  if (best == count) return UniqueHIcon();
  const size_t entry = 6 + 16 * best;
  // The range was validated in the loop, so these offsets lie within bytes.
  std::vector<BYTE> image(bytes.begin() + DWord(bytes, entry + 12),
                          bytes.begin() + DWord(bytes, entry + 12) + DWord(bytes, entry + 8));
  return UniqueHIcon(
      CreateIconFromResourceEx(image.data(), DWORD(image.size()), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
}

TDUXCustomLanguageDialog::TDUXCustomLanguageDialog(const wchar_t* className) {
  // The ComboBoxEx class must be registered before the combo is created below.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterWindowClass(className, &WindowProc);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // this travels as the create parameter for WindowProc to store; the 96-DPI size is provisional
  // until Layout.
  window_.reset(CreateWindowExW(kExStyle, className, kCaption, kStyle, 0, 0, kClientWidth, kClientHeight, nullptr,
                                nullptr, instance, this));
  if (!window_) RaiseLastOSError(u"CreateWindowEx window");
  // Created at zero size; Layout places it.
  combo_ = CreateWindowExW(0, WC_COMBOBOXEXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           0, 0, 0, 0, window_.get(), reinterpret_cast<HMENU>(intptr_t(kComboId)), instance, nullptr);
  button_ = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                            window_.get(), reinterpret_cast<HMENU>(intptr_t(IDOK)), instance, nullptr);
  if (!combo_) RaiseLastOSError(u"CreateWindowEx combo");
  if (!button_) RaiseLastOSError(u"CreateWindowEx button");
  // Uses the DPI of the monitor the window actually landed on.
  Layout(WindowDpi(window_.get()));
  CentreOnScreen();
}

TDUXCustomLanguageDialog::~TDUXCustomLanguageDialog() {
  // Clears the object pointer before window_ destroys the window, so messages sent during
  // destruction go to DefWindowProc instead of a half-destroyed object.
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TDUXCustomLanguageDialog::Initialize() {
  // Populate first: the selection is an index into the items it inserts.
  Populate();
  SelectDefaultLanguage();
}

void TDUXCustomLanguageDialog::Populate() {
  // Starts empty, so a repeated call does not add every language twice.
  items_ = TDUXLanguageItems();
  EnumLanguages([this](TDUXIniFile& document, int32_t data) {
    TDUXLocalizationInfo info;
    TDUXLanguageItem item;
    LangGetInfo(document, info, item.Icon);
    item.Name = info.Name;
    item.LangId = info.LangId;
    item.Data = data;
    items_.Add(std::move(item));
  });
  const int size = Scale(kIconSize, WindowDpi(window_.get()));
  // The list grows by one when full; images_ keeps ownership, and the combo only borrows it.
  images_.reset(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, items_.Count(), 1));
  // The image list is given to the combo before the items that refer to its pictures.
  SendMessageW(combo_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));
  SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  for (int32_t i = 0; i < items_.Count(); ++i) {
    const TDUXLanguageItem& language = items_.Items(i);
    int image = -1;  // no picture
    if (images_ && !language.Icon.empty()) {
      // Language names still appear when the icon bytes cannot be turned into an icon; their image
      // stays -1.
      const UniqueHIcon icon = IconFromFileBytes(language.Icon, size);
      if (icon) image = ImageList_AddIcon(images_.get(), icon.get());
    }
    // A copy, because pszText is not const.
    String text = language.Name;
    COMBOBOXEXITEMW entry{};
    entry.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    // Combo position i matches items_ index i, which SelectedLanguage relies on.
    entry.iItem = i;
    entry.pszText = reinterpret_cast<wchar_t*>(text.data());
    entry.iImage = entry.iSelectedImage = image;
    entry.lParam = language.Data;
    SendMessageW(combo_, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
  }
}

void TDUXCustomLanguageDialog::SelectDefaultLanguage() {
  Select(items_.DefaultIndex(int32_t(GetUserDefaultUILanguage())));
}

void TDUXCustomLanguageDialog::Select(int32_t index) { SendMessageW(combo_, CB_SETCURSEL, WPARAM(index), 0); }

int32_t TDUXCustomLanguageDialog::SelectedLanguage() const {
  const LRESULT index = SendMessageW(combo_, CB_GETCURSEL, 0, 0);
  // CB_ERR (-1) when nothing is selected yields -1.
  if (index < 0 || index >= items_.Count()) return -1;
  return items_.Items(int32_t(index)).Data;
}

int TDUXCustomLanguageDialog::ShowModal() {
  const HWND hwnd = window_.get();
  // Reset so that a second ShowModal waits for a new answer.
  modalResult_ = 0;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd);
  SetFocus(combo_);
  MSG msg;
  while (modalResult_ == 0) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessage returns -1 on error and 0 for WM_QUIT; either ends the dialog as cancelled.
    if (got <= 0) {
      // WM_QUIT belongs to the loop outside ours.
      if (got == 0) PostQuitMessage(int(msg.wParam));
      modalResult_ = IDCANCEL;
      break;
    }
    // The dialog manager handles Tab, Enter (through DM_GETDEFID) and the arrow keys; everything
    // else is dispatched normally.
    if (!IsDialogMessageW(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Hidden, not destroyed, so the selection can still be read afterwards.
  ShowWindow(hwnd, SW_HIDE);
  return modalResult_;
}

void TDUXCustomLanguageDialog::Layout(UINT dpi) {
  font_ = MessageFont(dpi);
  for (const HWND control : {combo_, button_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  // The client size for dpi, widened by AdjustWindowRectEx to include the caption and frame.
  RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  // Without the per-DPI call, the frame is measured at the system's DPI.
  if (!(adjustForDpi && adjustForDpi(&frame, kStyle, FALSE, kExStyle, dpi)))
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int margin = Scale(kComboMargin, dpi);
  // A drop-down list's height includes its open list: 200 at 96 DPI.
  MoveWindow(combo_, margin, margin, Scale(kClientWidth, dpi) - 2 * margin, Scale(kDropDownHeight, dpi), TRUE);
  const int side = Scale(kButtonSideMargin, dpi), height = Scale(kButtonHeight, dpi);
  // At 96 DPI the button is 100 wide at x 60 and y 75 - 8 - 25 = 42.
  MoveWindow(button_, side, Scale(kClientHeight, dpi) - Scale(kButtonBottomMargin, dpi) - height,
             Scale(kClientWidth, dpi) - 2 * side, height, TRUE);
}

void TDUXCustomLanguageDialog::CentreOnScreen() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // Point (0, 0) lies on the primary monitor; if that monitor cannot be read, the window stays
  // where it is.
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT r;
  GetWindowRect(window_.get(), &r);
  const RECT& screen = monitor.rcMonitor;
  // A 1920-wide screen and a 340-wide window put the left edge at 790; HWND_TOPMOST is asserted
  // again.
  SetWindowPos(window_.get(), HWND_TOPMOST, screen.left + (screen.right - screen.left - (r.right - r.left)) / 2,
               screen.top + (screen.bottom - screen.top - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CALLBACK TDUXCustomLanguageDialog::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE comes with lpCreateParams; messages before it find no pointer and go to
  // DefWindowProc.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TDUXCustomLanguageDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // window_ is still empty while CreateWindowExW runs, so messages during creation also go to
  // DefWindowProc.
  if (self && self->window_) return self->HandleMessage(message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TDUXCustomLanguageDialog::SetModalResult(int result) {
  modalResult_ = result;
  // An answer given by a message sent from another thread (an automation tool's click) is handled inside
  // GetMessage, which would then wait on for a posted message before the loop looks again: wake it.
  PostMessageW(window_.get(), WM_NULL, 0, 0);
}

LRESULT TDUXCustomLanguageDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Commands other than IDOK are swallowed.
      if (LOWORD(wParam) == IDOK) SetModalResult(IDOK);
      return 0;  // Escape (IDCANCEL) does nothing: there is no Cancel button
    case WM_CLOSE:
      SetModalResult(IDCANCEL);  // hidden by ShowModal, destroyed with the object
      return 0;
    // Tells IsDialogMessage that Enter means IDOK.
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      // HIWORD carries the new DPI; Layout resizes the window, and only the suggested position is
      // taken from lParam.
      Layout(HIWORD(wParam));
      SetWindowPos(window_.get(), nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default: return DefWindowProcW(window_.get(), message, wParam, lParam);
  }
}

}  // namespace dux::win

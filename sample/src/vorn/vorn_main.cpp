// VORN.exe of the sample release: a small player window that the installer can find by its class
// ("TVORNMainForm"), close with WM_CLOSE, and whose executable tells where the product is installed.
#include <windows.h>

namespace {

// Class name that the sample test looks up with FindWindowExW to find this process's window;
// renaming it stops that lookup from finding the window.
constexpr wchar_t kClassName[] = L"TVORNMainForm";
constexpr wchar_t kTitle[] = L"VORN";
constexpr COLORREF kAccent = RGB(0xDE, 0x8C, 0x33);

// Centers a 96-pixel rounded square 24 pixels above the middle of the client area, then draws a
// caption band below it; for a 480 by 320 client, left is 192, top is 88 and the caption spans 196
// to 224.
void PaintMark(HDC dc, const RECT& client) {
  const int size = 96;
  const int left = (client.right - size) / 2;
  const int top = (client.bottom - size) / 2 - 24;
  HBRUSH accent = CreateSolidBrush(kAccent);
  HGDIOBJ old_brush = SelectObject(dc, accent);
  // NULL_PEN draws both shapes without an outline; the old pen and brush go back into the DC
  // before the accent brush is deleted, so a brush still selected is never deleted.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  RoundRect(dc, left, top, left + size, top + size, 24, 24);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const POINT triangle[] = {{left + 36, top + 24}, {left + 36, top + 72}, {left + 74, top + 48}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(accent);

  RECT text = {0, top + size + 12, client.right, top + size + 40};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x3A, 0x3A, 0x3A));
  DrawTextW(dc, L"VORN Media Player 5.40", -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      PaintMark(dc, client);
      EndPaint(window, &ps);
      return 0;
    }
    // WM_CLOSE destroys the window, and WM_DESTROY posts a quit code of 0, so closing the window
    // makes the process exit with 0, as the sample test expects.
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, L"MAINICON");
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) return 1;

  HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 320,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG msg;
  // GetMessageW answers 0 for WM_QUIT and -1 on failure; the > 0 test ends the loop on either, and
  // msg.wParam then holds the PostQuitMessage code.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

#include "tests/win/window_capture.h"

#include <thread>

#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/win/os_error.h"

namespace setup::test {
namespace {

struct ReleaseDc {
  HWND window;
  HDC dc;
  ~ReleaseDc() { ReleaseDC(window, dc); }
};

struct DeleteDc {
  HDC dc;
  ~DeleteDc() { DeleteDC(dc); }
};

// One capture of `rect` from the screen into a top-down 32-bit DIB, converted to RGB. The screen, not the
// window: PrintWindow hands the window a device context that is useless in another process.
Image Grab(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC source = GetDC(nullptr);
  if (!source) dux::win::RaiseLastOSError(u"GetDC");
  ReleaseDc source_guard{nullptr, source};
  HDC memory = CreateCompatibleDC(source);
  if (!memory) dux::win::RaiseLastOSError(u"CreateCompatibleDC");
  DeleteDc memory_guard{memory};

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dux::win::UniqueHBitmap bitmap(CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) dux::win::RaiseLastOSError(u"CreateDIBSection");
  const HGDIOBJ old = SelectObject(memory, bitmap.get());
  const BOOL ok = BitBlt(memory, 0, 0, width, height, source, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
  GdiFlush();
  SelectObject(memory, old);
  if (!ok) dux::win::RaiseLastOSError(u"BitBlt");

  Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  const auto* bgrx = static_cast<const uint8_t*>(bits);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    image.rgb[i * 3] = bgrx[i * 4 + 2];
    image.rgb[i * 3 + 1] = bgrx[i * 4 + 1];
    image.rgb[i * 3 + 2] = bgrx[i * 4];
  }
  return image;
}

}  // namespace

Image CaptureWindow(HWND window, Timeout timeout) {
  if (!IsWindow(window)) throw EDriverError(u"Cannot take a picture of a window that is gone");
  if (!IsWindowVisible(window) || IsIconic(window)) {
    throw EDriverError(u"Cannot take a picture of a hidden or minimised window");
  }
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  RECT rect;
  if (!GetWindowRect(window, &rect)) dux::win::RaiseLastOSError(u"GetWindowRect");
  if (rect.right <= rect.left || rect.bottom <= rect.top) throw EDriverError(u"The window has no area");

  // Painting happens in the window's own thread and reaches the screen a little later: wait until two
  // captures in a row agree.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Image previous = Grab(rect);
  for (;;) {
    std::this_thread::sleep_for(Timeout(100));
    Image next = Grab(rect);
    if (next.rgb == previous.rgb || std::chrono::steady_clock::now() >= deadline) return next;
    previous = std::move(next);
  }
}

void SaveWindowPng(HWND window, const String& path, Timeout timeout) {
  const std::string png = EncodePng(CaptureWindow(window, timeout));
  dux::TDUXFileStream file(path, dux::FileMode::Create, dux::FileShare::DenyWrite);
  file.WriteBytes(png);
}

}  // namespace setup::test

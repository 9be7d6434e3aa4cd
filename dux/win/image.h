// TDUXImage: a picture decoded by the system's imaging component (PNG, BMP, JPEG, ICO...) into a 32-bit
// top-down DIB section with premultiplied alpha, ready for GdiAlphaBlend (gdi32, a system library, rather than
// msimg32). The wizard's pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "dux/exception.h"
#include "dux/stream.h"
#include "dux/win/handle.h"

namespace dux::win {

// A stream that holds no picture the system can decode: "Cannot load image (<reason>)".
DUX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

class TDUXImage {
 public:
  // Decodes the rest of the stream (its first frame). Raises EInvalidGraphic.
  static std::unique_ptr<TDUXImage> LoadFromStream(TDUXStream& stream);
  TDUXImage(const TDUXImage&) = delete;
  TDUXImage& operator=(const TDUXImage&) = delete;

  HBITMAP Handle() const { return bitmap_.get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixel as 0xAARRGGBB with premultiplied colour.
  uint32_t Pixel(int x, int y) const;
  // Draws the picture at (x, y), scaled to width x height (its own size when those are 0), with its alpha.
  void Draw(HDC dc, int x, int y, int width = 0, int height = 0) const;
  // Draws an opaque picture scaled to width x height, averaging pixels rather than dropping them, so that a
  // large picture stays sharp at every DPI.
  void DrawOpaque(HDC dc, int x, int y, int width, int height) const;

 private:
  TDUXImage(UniqueHBitmap bitmap, const uint32_t* bits, int width, int height)
      : bitmap_(std::move(bitmap)), bits_(bits), width_(width), height_(height) {}

  UniqueHBitmap bitmap_;
  const uint32_t* bits_;  // owned by the DIB section
  int width_;
  int height_;
};

}  // namespace dux::win

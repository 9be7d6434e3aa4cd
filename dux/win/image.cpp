/*
 * Decodes picture bytes with the system's imaging component and draws them. LoadFromStream reads
 * the whole stream and holds COM for the decode. Decode chains factory, memory stream, decoder,
 * first frame and a converter to premultiplied 32-bit BGRA, and copies the pixels into a top-down
 * DIB section. The image keeps that section and a pointer to its memory. Pixel reads that memory
 * directly, Draw alpha-blends it after resampling to any other size, and DrawOpaque stretches it
 * with halftone averaging.
 */
#include "dux/win/image.h"

#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "dux/format.h"
#include "dux/image_resample.h"

namespace dux::win {
namespace {

// Larger pictures are refused rather than allocated: the wizard's are a few hundred pixels wide.
constexpr UINT kMaxSide = 16384;

// Always eight uppercase digits, filled from the last place: 0x1F gives "0000001F".
String Hex8(uint32_t value) {
  String s(8, u'0');
  for (int i = 7; i >= 0; --i, value >>= 4) s[size_t(i)] = u"0123456789ABCDEF"[value & 15];
  return s;
}

[[noreturn]] void Fail(StringView reason) { throw EInvalidGraphic(Format(u"Cannot load image (%s)", {reason})); }

// A failed HRESULT becomes a reason such as "frame: 0x" followed by its eight hex digits.
void Check(HRESULT hr, const char16_t* step) {
  if (FAILED(hr)) Fail(Format(u"%s: 0x%s", {step, Hex8(uint32_t(hr))}));
}

// COM for the duration of a decode, unless the thread has it already.
class TComScope {
 public:
  // S_FALSE (COM already set up on this thread) also counts as success and must be balanced, so
  // the destructor tests SUCCEEDED rather than S_OK.
  TComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  HRESULT hr_;  // RPC_E_CHANGED_MODE: the thread is in the multi-threaded apartment, which serves as well
};

// A 32-bit picture with its rows top-down, as the decoder writes them.
BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height is what makes row 0 the top row, the order CopyPixels writes; a positive
  // height would flip the picture.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  // 32 bits with BI_RGB: each pixel is one DWORD with bytes B, G, R, A in memory, which reads as
  // 0xAARRGGBB.
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// bits points into the memory of bitmap and is valid only while bitmap lives.
struct TDecoded {
  UniqueHBitmap bitmap;
  uint32_t* bits = nullptr;
  UINT width = 0;
  UINT height = 0;
};

TDecoded Decode(const std::string& bytes) {
  // The length must fit the DWORD that InitializeFromMemory takes.
  if (bytes.empty() || bytes.size() > UINT32_MAX) Fail(u"no picture data");
  ComPtr<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put())),
        u"imaging factory");
  ComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.put()), u"stream");
  // The stream reads the caller's bytes in place, so they must outlive every COM object here,
  // which they do because all of these objects are locals of this function.
  Check(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), DWORD(bytes.size())),
        u"stream");
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        u"unknown format");
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.put()), u"frame");
  ComPtr<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.put()), u"converter");
  // Premultiplied BGRA is the form that GdiAlphaBlend with AC_SRC_ALPHA expects.
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        u"conversion");
  TDecoded out;
  Check(converter->GetSize(&out.width, &out.height), u"size");
  // Checked before allocating: at most 16384 × 4 × 16384 bytes = 1 GiB, so the size passed to
  // CopyPixels fits a UINT.
  if (out.width == 0 || out.height == 0 || out.width > kMaxSide || out.height > kMaxSide) Fail(u"size");

  const BITMAPINFO info = TopDownInfo(int(out.width), int(out.height));
  void* bits = nullptr;
  out.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!out.bitmap || !bits) Fail(u"out of memory");
  out.bits = static_cast<uint32_t*>(bits);
  // Rows of 32-bit pixels need no padding, so a 300-pixel-wide picture has rows of 1200 bytes.
  const UINT stride = out.width * 4;
  Check(converter->CopyPixels(nullptr, stride, stride * out.height, static_cast<BYTE*>(bits)), u"pixels");
  return out;
}

class TMemoryDC {
 public:
  TMemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
  ~TMemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

std::unique_ptr<TDUXImage> TDUXImage::LoadFromStream(TDUXStream& stream) {
  const std::string bytes = stream.ReadToEnd();
  // Declared after the bytes and destroyed last, so every COM object inside Decode is released
  // before CoUninitialize.
  TComScope com;
  TDecoded d = Decode(bytes);
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<TDUXImage>(new TDUXImage(std::move(d.bitmap), d.bits, int(d.width), int(d.height)));
}

uint32_t TDUXImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw EInvalidOperation(u"Pixel outside the image");
  // Completes any pending GDI drawing into the section before its memory is read.
  GdiFlush();
  // Row-major: x = 3, y = 2 in a 10-wide picture reads element 23.
  return bits_[size_t(y) * size_t(width_) + size_t(x)];
}

void TDUXImage::Draw(HDC dc, int x, int y, int width, int height) const {
  // A width or height of zero or less means the picture's own size.
  if (width <= 0) width = width_;
  if (height <= 0) height = height_;
  TMemoryDC source;
  if (!source.get()) return;
  // Another size is resampled first: the system's stretching picks pixels, which turns a picture enlarged
  // for a higher DPI into blocks.
  const HBITMAP picture = bitmap_.get();
  UniqueHBitmap resized;
  if (width != width_ || height != height_) {
    // The resampler reads bits_ directly, so pending GDI work must finish first.
    GdiFlush();
    const std::vector<uint32_t> pixels = ResamplePixels(bits_, width_, height_, width, height);
    const BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    resized.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!resized || !bits) return;
    // The new section has the same top-down rows with no padding, so width × height pixels copy in
    // one block.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
  }
  const HGDIOBJ old = SelectObject(source.get(), resized ? resized.get() : picture);
  // Source-over, constant alpha 255, with each pixel's own alpha; this requires premultiplied
  // colour.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(dc, x, y, width, height, source.get(), 0, 0, width, height, blend);
  // The bitmap is deselected before TMemoryDC deletes the DC.
  SelectObject(source.get(), old);
}

void TDUXImage::DrawOpaque(HDC dc, int x, int y, int width, int height) const {
  TMemoryDC source;
  if (!source.get()) return;
  const HGDIOBJ old = SelectObject(source.get(), bitmap_.get());
  // HALFTONE averages the source pixels, and the brush origin must be reset after choosing it;
  // both settings are restored afterwards.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT origin;
  SetBrushOrgEx(dc, 0, 0, &origin);
  // SRCCOPY ignores alpha, hence "opaque".
  StretchBlt(dc, x, y, width, height, source.get(), 0, 0, width_, height_, SRCCOPY);
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
  SelectObject(source.get(), old);
}

}  // namespace dux::win

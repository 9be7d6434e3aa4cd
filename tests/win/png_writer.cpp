/*
 * Encodes an Image as the bytes of a PNG file. EncodePng checks the size, puts a filter byte
 * before each row and compresses all rows into one zlib stream. PutChunk then wraps the header,
 * that stream and an empty end marker, each with a CRC over its type and data. PutU32 writes every
 * number with the high byte first.
 */
#include "tests/win/png_writer.h"

#include <zlib.h>

#include "dux/exception.h"

namespace setup::test {
namespace {

void PutU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// Length, type, data and the CRC over type and data.
void PutChunk(std::string& out, const char (&type)[5], const std::string& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out.size();
  out.append(type, 4);
  out += data;
  const auto* crc_from = reinterpret_cast<const Bytef*>(out.data() + type_at);
  PutU32(out, static_cast<uint32_t>(crc32(0, crc_from, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

std::string EncodePng(const Image& image) {
  const size_t row = static_cast<size_t>(image.width) * 3;
  // The size check also rejects a buffer that is too short or too long; for example, a 2 by 2
  // image needs exactly 12 bytes.
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != row * static_cast<size_t>(image.height)) {
    throw dux::EInvalidOperation(u"Cannot encode an empty or inconsistent image as PNG");
  }
  // Every scan line starts with filter type 0 (none).
  std::string raw;
  raw.reserve((row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(image.rgb.data() + row * y), row);
  }
  // compressBound gives room for the worst case. compress2 then sets packed_size to the bytes it
  // actually wrote, and the resize below keeps just those.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
    throw dux::EInvalidOperation(u"Cannot compress the PNG image data");
  }
  // The encoded stream is what lets DecodePng in the tests size its buffer from width and height
  // alone.
  packed.resize(packed_size);

  std::string header;
  PutU32(header, static_cast<uint32_t>(image.width));
  PutU32(header, static_cast<uint32_t>(image.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, adaptive filters, no interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace setup::test

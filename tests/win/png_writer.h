// A minimal PNG encoder for screenshots: 8-bit RGB, no interlacing, one zlib stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::test {

// Pixels top row first, three bytes (red, green, blue) per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The bytes of a PNG file holding `image`. Raises dux::EInvalidOperation for an empty image or one whose
// pixel buffer does not match its size.
std::string EncodePng(const Image& image);

}  // namespace setup::test

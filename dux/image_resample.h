// Resizing a picture of premultiplied 0xAARRGGBB pixels for a DPI other than the one it was made for:
// smooth in both directions, where the system's stretching (nearest pixel) makes blocks when enlarging and
// drops detail when shrinking.
#pragma once

#include <cstdint>
#include <vector>

namespace dux {

// `source` holds width x height pixels, rows top-down. Enlarging interpolates between the four nearest pixels;
// shrinking averages every source pixel that the target pixel covers, weighted by how much of it is covered.
// Sizes below 1 give an empty result.
std::vector<uint32_t> ResamplePixels(const uint32_t* source, int width, int height, int targetWidth, int targetHeight);

}  // namespace dux

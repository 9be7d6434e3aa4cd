#include "dux/image_resample.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

TEST(ResamplePixels, SameSizeKeepsEveryPixel) {
  const std::vector<uint32_t> picture = {0xFF102030, 0x80400000, 0x00000000, 0xFFFFFFFF};
  EXPECT_EQ(ResamplePixels(picture.data(), 2, 2, 2, 2), picture);
}

TEST(ResamplePixels, ASolidColourStaysSolidAtEverySize) {
  const std::vector<uint32_t> picture(6 * 4, 0xFF3366CC);
  for (const auto& [w, h] : {std::pair{9, 6}, {3, 2}, {12, 8}, {1, 1}, {7, 3}}) {
    const std::vector<uint32_t> resized = ResamplePixels(picture.data(), 6, 4, w, h);
    ASSERT_EQ(resized.size(), size_t(w * h));
    for (uint32_t pixel : resized) EXPECT_EQ(pixel, 0xFF3366CCu) << w << "x" << h;
  }
}

TEST(ResamplePixels, EnlargingBlendsBetweenNeighboursWithoutBlocks) {
  // Black and white side by side, enlarged 1.5 times (96 to 144 DPI): the middle pixel is grey, the outer
  // ones keep their colour, alpha untouched.
  const std::vector<uint32_t> picture = {0xFF000000, 0xFFFFFFFF};
  const std::vector<uint32_t> resized = ResamplePixels(picture.data(), 2, 1, 3, 1);
  EXPECT_EQ(resized[0], 0xFF000000u);
  EXPECT_EQ(resized[1], 0xFF808080u);
  EXPECT_EQ(resized[2], 0xFFFFFFFFu);
}

TEST(ResamplePixels, ShrinkingAveragesWhatATargetPixelCovers) {
  // A 4x2 checkerboard shrunk to 2x1: every target pixel covers two black and two white pixels.
  const std::vector<uint32_t> picture = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                                         0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
  const std::vector<uint32_t> resized = ResamplePixels(picture.data(), 4, 2, 2, 1);
  EXPECT_EQ(resized, (std::vector<uint32_t>{0xFF808080, 0xFF808080}));
  // A transparent half keeps the edge premultiplied: half coverage, no dark fringe in the colour.
  const std::vector<uint32_t> edge = {0xFFFFFFFF, 0x00000000};
  EXPECT_EQ(ResamplePixels(edge.data(), 2, 1, 1, 1), (std::vector<uint32_t>{0x80808080}));
}

TEST(ResamplePixels, EmptySizesGiveNothing) {
  const uint32_t pixel = 0xFFFFFFFF;
  EXPECT_TRUE(ResamplePixels(&pixel, 1, 1, 0, 5).empty());
  EXPECT_TRUE(ResamplePixels(&pixel, 0, 1, 2, 2).empty());
}

}  // namespace
}  // namespace dux

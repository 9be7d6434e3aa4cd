/*
 * Tests the portable skin rules against tables of cases: which table dark mode picks from the user
 * value or the window colour, how DPI scaling rounds, which rich-edit zoom numerators are
 * accepted, and that both colour tables keep text readable. Each case table is walked by a loop
 * that tags any failure with the case's description, value or percent.
 */
#include "dux/skin.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

// The cases fix the order of the rule: an opened key decides by its value alone, even against a
// window colour that points the other way ("light chosen" has a black window and still stays
// light).
TEST(Skin, DarkModeFollowsTheUserValueElseTheWindowColour) {
  struct Case {
    const char* what;
    bool opened;
    std::optional<uint32_t> value;
    TDUXColor window;
    bool dark;
  };
  const Case cases[] = {
      {"light chosen", true, 1u, 0x000000, false},
      {"dark chosen", true, 0u, 0xFFFFFF, true},
      {"value missing means light", true, std::nullopt, 0x000000, false},
      {"no key, white window", false, std::nullopt, 0xFFFFFF, false},
      {"no key, black window", false, std::nullopt, 0x000000, true},
      // (0x72 + 0x72) / 510 = 0.447, just below the line; 0x73 gives 0.451.
      {"no key, lightness 0.447", false, std::nullopt, 0x727272, true},
      {"no key, lightness 0.451", false, std::nullopt, 0x737373, false},
      {"no key, saturated red: (255 + 0) / 510 = 0.5", false, std::nullopt, 0xFF0000, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DUXDarkMode(c.opened, c.value, c.window), c.dark) << c.what;
}

TEST(Skin, ScalingRoundsAsMulDiv) {
  struct Case {
    int value, dpi, expected;
  };
  // Halves round away from zero on both sides: 53 at 144 is 79.5 and gives 80, and -5 at 144 is
  // -7.5 and gives -8.
  const Case cases[] = {{640, 96, 640}, {640, 144, 960}, {53, 144, 80},  // 79.5 rounds up
                        {3, 120, 4},    {1, 144, 2},     {-5, 144, -8}, {0, 192, 0}, {435, 192, 870}};
  for (const Case& c : cases) EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(Skin, RichEditZoomRatio) {
  struct Case {
    int percent;
    std::optional<int> numerator;
  };
  // 6399 percent is 6399 * 64 / 100 = 4095.36 and gives 4095, the largest numerator accepted; 6400
  // would be exactly 4096 and gives nothing. 1 percent is asserted to give 2, not nothing.
  const Case cases[] = {{100, 64},
                        {150, 96},
                        {200, 128},
                        {50, 32},  // 32.5 goes to the even 32
                        {1, 2},
                        {0, std::nullopt},
                        {6399, 4095},
                        {6400, std::nullopt},
                        {-10, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(RichEditZoomNumerator(c.percent), c.numerator) << c.percent;
}

TEST(Skin, TablesKeepTextReadable) {
  // Text, content text and button text differ clearly from what they stand on, in both tables.
  auto luminance = [](TDUXColor c) {
    // Channel weights on 0..255 values, so a luminance lies between 0 and 255. The loop demands a
    // gap above 150 for each text and background pair. The check after it puts the window below
    // 128 exactly in the dark table.
    return 0.2126 * (c >> 16 & 0xFF) + 0.7152 * (c >> 8 & 0xFF) + 0.0722 * (c & 0xFF);
  };
  for (const bool dark : {false, true}) {
    const TDUXSkin& s = DUXSkin(dark);
    for (auto [fore, back] : {std::pair{s.Text, s.Window}, {s.ContentText, s.Content}, {s.FaceText, s.Face}})
      EXPECT_GT(std::abs(luminance(fore) - luminance(back)), 150) << (dark ? "dark" : "light");
    EXPECT_EQ(luminance(s.Window) < 128, dark);
  }
}

}  // namespace
}  // namespace dux

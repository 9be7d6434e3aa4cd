#include "dux/skin.h"

#include <algorithm>
#include <cstdlib>

namespace dux {
namespace {

// The accent is the wizard's (its footer and progress strip), so that the controls and the window belong
// together; the dark table keeps text at least 7:1 against its background.
constexpr TDUXSkin kLight = {
    .Window = 0xFFFFFF,
    .Text = 0x1A1A1A,
    .DisabledText = 0x8C8C8C,
    .Content = 0xFFFFFF,
    .ContentText = 0x1A1A1A,
    .Border = 0xB4B4B4,
    .Face = 0xF0F0F0,
    .FaceHot = 0xFBE7D2,
    .FacePressed = 0xF4C998,
    .FaceText = 0x1A1A1A,
    .Accent = 0xDE8C33,
    .Link = 0x0066CC,
    .Error = 0xFF0000,
    .Track = 0xE6E6E6,
};

constexpr TDUXSkin kDark = {
    .Window = 0x262626,
    .Text = 0xF0F0F0,
    .DisabledText = 0x7A7A7A,
    .Content = 0x1E1E1E,
    .ContentText = 0xF0F0F0,
    .Border = 0x5A5A5A,
    .Face = 0x3A3A3A,
    .FaceHot = 0x4A4036,
    .FacePressed = 0x6A4A2A,
    .FaceText = 0xF0F0F0,
    .Accent = 0xAC671C,
    .Link = 0x5EA8FF,
    .Error = 0xFF5A5A,
    .Track = 0x404040,  // lighter than the wizard's strip: an empty bar must still show on the page
};

}  // namespace

const TDUXSkin& DUXSkin(bool dark) { return dark ? kDark : kLight; }

bool DUXDarkMode(bool themeKeyOpened, std::optional<uint32_t> appsUseLightTheme, TDUXColor windowColor) {
  if (themeKeyOpened) return appsUseLightTheme.value_or(1) == 0;
  const int r = int(windowColor >> 16 & 0xFF), g = int(windowColor >> 8 & 0xFF), b = int(windowColor & 0xFF);
  // Lightness (max + min) / 510 below 0.45, in integers: (max + min) * 100 < 45 * 510.
  return (std::max({r, g, b}) + std::min({r, g, b})) * 100 < 45 * 510;
}

int ScaleToDpi(int value, int dpi) {
  const long long product = static_cast<long long>(value) * dpi;
  const long long rounded = (std::llabs(product) + 48) / 96;
  return int(product < 0 ? -rounded : rounded);
}

std::optional<int> RichEditZoomNumerator(int percent) {
  // In hundredths, so that 32.5 is exact and goes to its even neighbour 32.
  const long long hundredths = percent <= 100 ? percent * 63LL + 100 : percent * 64LL;
  long long whole = hundredths / 100;
  long long rest = hundredths % 100;
  if (rest < 0) rest += 100, --whole;
  if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
  if (whole < 2 || whole > 4095) return std::nullopt;
  return int(whole);
}

}  // namespace dux

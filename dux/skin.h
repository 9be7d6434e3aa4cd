// The look of the in-house controls: one light and one dark colour table, the rule that tells which of the
// two the user chose, and the arithmetic of scaling to the window's DPI. Portable, so that the tables and
// the rules are tested natively; the controls that paint with them are in dux/win/controls.h.
#pragma once

#include <cstdint>
#include <optional>

namespace dux {

// 0xRRGGBB.
using TDUXColor = uint32_t;

struct TDUXSkin {
  TDUXColor Window;        // form and page background
  TDUXColor Text;          // labels, check boxes, radio buttons
  TDUXColor DisabledText;  // what cannot be used now
  TDUXColor Content;       // inside edits, memos and viewers
  TDUXColor ContentText;
  TDUXColor Border;  // frames of edits, memos, check boxes
  TDUXColor Face;    // buttons
  TDUXColor FaceHot;
  TDUXColor FacePressed;
  TDUXColor FaceText;
  TDUXColor Accent;  // the check mark, the default button's frame, the progress bar, the focus
  TDUXColor Link;
  TDUXColor Error;  // validation messages, failed headings
  TDUXColor Track;  // the empty part of a progress bar
};

const TDUXSkin& DUXSkin(bool dark);

// Dark mode: the user's "AppsUseLightTheme" is 0 (a missing value means light); when the key cannot be read
// at all, the system's window colour is dark (HSL lightness below 0.45).
bool DUXDarkMode(bool themeKeyOpened, std::optional<uint32_t> appsUseLightTheme, TDUXColor windowColor);

// value * dpi / 96, rounded to the nearest integer as the system's MulDiv does.
int ScaleToDpi(int value, int dpi);

// The rich-edit zoom ratio N/64 for a zoom in percent (100 -> 64, 150 -> 96); none outside 2..4095.
std::optional<int> RichEditZoomNumerator(int percent);

}  // namespace dux

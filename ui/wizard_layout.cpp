/*
 * Computes the wizard's colours and layout. Header, footer, progress strip and page rectangles
 * come from fixed design values scaled to the window's DPI. The progress strip stores its bounds
 * and step width in Calculate, which Paint then reads to place the dashes and the filled part. A
 * separate function turns the page index and page progress into taskbar values.
 */
#include "ui/wizard_layout.h"

#include "core/setup_notify.h"

namespace setup::ui {
namespace {

int S(int value, int dpi) { return dux::ScaleToDpi(value, dpi); }

// Multiply-divide with the rounding of the system's MulDiv.
int MulDiv(int a, int b, int c) {
  // A zero divisor answers -1, as the system's MulDiv does.
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = (c < 0 ? -c : c) / 2;
  // Rounds half away from zero: MulDiv(7, 1, 2) is (7 + 1) / 2 = 4, and MulDiv(-7, 1, 2) is (-7 -
  // 1) / 2 = -4.
  return int(p >= 0 ? (p + half) / c : (p - half) / c);
}

}  // namespace

TWizardColors WizardColors(bool dark) {
  if (dark)
    return {
        .Accent = 0xAC671C, .Track = 0x2A2A2A, .Background = 0x262626, .HeaderText = 0xFFFFFF, .VersionText = 0xF0F0F0};
  return {
      .Accent = 0xDE8C33, .Track = 0xFFFFFF, .Background = 0xFFFFFF, .HeaderText = 0x000000, .VersionText = 0xF0F0F0};
}

TDUXRect TWizardGeometry::HeaderRect() const {
  TDUXRect r = Client;
  r.bottom = Client.top + S(53, Dpi);
  return r;
}

TDUXRect TWizardGeometry::FooterRect() const {
  TDUXRect r = Client;
  r.top = Client.bottom - S(44, Dpi);
  return r;
}

TDUXRect TWizardGeometry::ProgressRect() const {
  TDUXRect r = Client;
  r.top = HeaderRect().bottom;
  r.bottom = r.top + S(10, Dpi);
  return r;
}

TDUXRect TWizardGeometry::HeaderTextRect() const {
  const TDUXRect h = HeaderRect();
  return {h.left + S(144, Dpi), h.top + S(6, Dpi), h.right - S(16, Dpi), h.bottom - S(12, Dpi)};
}

TDUXRect TWizardGeometry::PageRect(bool fullScreen) const {
  TDUXRect r = Client;
  r.bottom = FooterRect().top;
  // Full-screen pages start at the client top and cover the header and strip. The others start 4
  // units below the strip, and both kinds end at the footer.
  if (!fullScreen) r.top = ProgressRect().bottom + S(4, Dpi);
  return r;
}

void TWizardProgressViewInfo::Calculate(const TDUXRect& bounds, int pageCount, int dpi) {
  bounds_ = bounds;
  content_ = {bounds.left, bounds.top + S(2, dpi), bounds.right, bounds.bottom - S(2, dpi)};
  // The width is split over pageCount - 1 steps with truncation: 640 pixels and 6 pages give 128
  // per step.
  if (pageCount > 2) stepWidth_ = (content_.right - content_.left) / (pageCount - 1);
}

TStripPaint TWizardProgressViewInfo::Paint(int index, int pageProgress) const {
  TStripPaint paint;
  paint.Track = bounds_;
  // With no current page only the empty track is painted.
  if (index < 0) return paint;
  const int left = content_.left + index * stepWidth_;
  const TDUXRect segment{left, content_.top, left + stepWidth_, content_.bottom};
  // The dashes are 3 pixels wide every 6 pixels at any DPI: finer steps would blur into a solid bar.
  for (int i = 0, n = stepWidth_ / 6; i < n; ++i)
    paint.Dashes.push_back({segment.left + 6 * i, segment.top, segment.left + 6 * i + 3, segment.bottom});
  // At index 2, a step of 128 and progress 50, the segment starts 256 pixels in and the filled
  // part reaches 320.
  const int doneRight = segment.left + MulDiv(stepWidth_, pageProgress, 100);
  if (doneRight > content_.left) paint.Done = {content_.left, content_.top, doneRight, content_.bottom};
  return paint;
}

TTaskbarProgress WizardTaskbarProgress(int currentIndex, int pageProgress, int pageCount) {
  TTaskbarProgress p;
  if (currentIndex >= 0)
    p.Value = uint64_t(100) * uint64_t(currentIndex) + uint64_t(pageProgress < 0 ? 0 : pageProgress);
  // Each page is worth 100: index 3 with progress 40 of 6 pages gives 340 of 500.
  p.Maximum = pageCount > 1 ? uint64_t(100) * uint64_t(pageCount - 1) : 0;
  return p;
}

TProgressBars ProgressBarsOf(intptr_t data) { return {ActionPercentOf(data), OverallPercentOf(data)}; }

}  // namespace setup::ui

// The wizard window's geometry, colours and progress arithmetic: where header, progress strip, page and
// footer lie at a DPI, what the strip paints for a page, and what the taskbar button shows. Portable, so
// that native tests check them as tables; wizard_form_win.cpp paints with them.
#pragma once

#include <cstdint>
#include <vector>

#include "dux/rect.h"
#include "dux/skin.h"

namespace setup::ui {

using dux::TDUXColor;
using dux::TDUXRect;

// The window's client size at 96 DPI.
inline constexpr int kWizardWidth = 640;
inline constexpr int kWizardHeight = 480;

// The five colour roles that the window and its pages share.
struct TWizardColors {
  TDUXColor Accent;       // footer, header separator, progress strip
  TDUXColor Track;        // progress strip background
  TDUXColor Background;   // window and pages
  TDUXColor HeaderText;   // title and description in the header
  TDUXColor VersionText;  // the version label in the footer
};
TWizardColors WizardColors(bool dark);

// The parts of client rectangle `c` at `dpi`.
struct TWizardGeometry {
  TDUXRect Client;
  int Dpi = 96;

  TDUXRect HeaderRect() const;
  TDUXRect FooterRect() const;
  TDUXRect ProgressRect() const;
  TDUXRect HeaderTextRect() const;
  // A full-screen page covers header and strip.
  TDUXRect PageRect(bool fullScreen) const;
};

// What the progress strip paints for the current page: the track, then the dashes of the page's segment,
// then the done part, all in the accent colour but the track.
struct TStripPaint {
  TDUXRect Track;
  std::vector<TDUXRect> Dashes;
  TDUXRect Done;  // empty when nothing is done
};

class TWizardProgressViewInfo {
 public:
  // The strip over `bounds`, divided into (pageCount - 1) segments when there are more than two pages;
  // with two pages or fewer the step stays what it was (0 at first), and the strip shows only its track.
  void Calculate(const TDUXRect& bounds, int pageCount, int dpi);
  // For the page at `index` (inactive pages count; negative: the track alone) with its own progress.
  TStripPaint Paint(int index, int pageProgress) const;

  const TDUXRect& Bounds() const { return bounds_; }
  const TDUXRect& ContentRect() const { return content_; }
  int StepWidth() const { return stepWidth_; }

 private:
  TDUXRect bounds_;
  TDUXRect content_;
  int stepWidth_ = 0;
};

// The taskbar button's progress: 100 per page before the current one plus its own progress, of
// 100 * (pageCount - 1).
struct TTaskbarProgress {
  uint64_t Value = 0;
  uint64_t Maximum = 0;
  friend bool operator==(const TTaskbarProgress&, const TTaskbarProgress&) = default;
};
TTaskbarProgress WizardTaskbarProgress(int currentIndex, int pageProgress, int pageCount);

// The "Data" of a progress notification split into the two bars' positions (unsigned 16-bit halves).
struct TProgressBars {
  int Action = 0;
  int Overall = 0;
  friend bool operator==(const TProgressBars&, const TProgressBars&) = default;
};
TProgressBars ProgressBarsOf(intptr_t data);

}  // namespace setup::ui

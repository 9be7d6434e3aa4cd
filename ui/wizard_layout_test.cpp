/*
 * Checks the wizard's layout arithmetic as tables: each case builds a TWizardGeometry for a client
 * scaled from 640 by 480 to a DPI, then compares its parts, the progress strip's paint, the
 * taskbar progress and the colour roles with expected rectangles and numbers. The strip cases call
 * Calculate on the geometry's strip rectangle before Paint, since Calculate sets the step and
 * content rectangle that Paint and the checks read. Notification data is packed with PackProgress
 * and split back with ProgressBarsOf.
 */
#include "ui/wizard_layout.h"

#include <gtest/gtest.h>

#include "core/setup_notify.h"

namespace setup::ui {
namespace {

// Takes left, top, right, bottom in that order.
TDUXRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

TEST(WizardLayout, PartsOfTheWindowAtEachDpi) {
  struct Case {
    int dpi;
    TDUXRect header, strip, page, fullPage, footer, headerText;
  };
  const Case cases[] = {
      {96, R(0, 0, 640, 53), R(0, 53, 640, 63), R(0, 67, 640, 436), R(0, 0, 640, 436), R(0, 436, 640, 480),
       R(144, 6, 624, 41)},
      {144, R(0, 0, 960, 80), R(0, 80, 960, 95), R(0, 101, 960, 654), R(0, 0, 960, 654), R(0, 654, 960, 720),
       R(216, 9, 936, 62)},
      {192, R(0, 0, 1280, 106), R(0, 106, 1280, 126), R(0, 134, 1280, 872), R(0, 0, 1280, 872), R(0, 872, 1280, 960),
       R(288, 12, 1248, 82)},
  };
  for (const Case& c : cases) {
    // The client is the 96-DPI size scaled, so at 144 DPI the width 640 becomes 960, the right
    // edge every expected part shares.
    const TWizardGeometry g{R(0, 0, dux::ScaleToDpi(640, c.dpi), dux::ScaleToDpi(480, c.dpi)), c.dpi};
    EXPECT_EQ(g.HeaderRect(), c.header) << c.dpi;
    EXPECT_EQ(g.ProgressRect(), c.strip) << c.dpi;
    EXPECT_EQ(g.PageRect(false), c.page) << c.dpi;
    EXPECT_EQ(g.PageRect(true), c.fullPage) << c.dpi;
    EXPECT_EQ(g.FooterRect(), c.footer) << c.dpi;
    EXPECT_EQ(g.HeaderTextRect(), c.headerText) << c.dpi;
  }
}

TEST(WizardLayout, ProgressStripSegmentsDashesAndDonePart) {
  struct Case {
    const char* what;
    int pages, dpi, index, progress;
    int step;
    size_t dashes;
    TDUXRect done;
  };
  // Done reaches index times step plus the page's share of a step: third of five at half is 2 *
  // 160 + 80 = 400, and 144 DPI at page 1 fully done is 240 + 240 = 480.
  const Case cases[] = {
      // 640 / 4 = 160 per page: 26 dashes of 3 every 6 pixels.
      {"first of five, nothing done", 5, 96, 0, 0, 160, 26, R(0, 0, 0, 0)},
      {"third of five, half done", 5, 96, 2, 50, 160, 26, R(0, 55, 400, 61)},
      {"last of five reaches the last segment's left edge", 5, 96, 4, 0, 160, 26, R(0, 55, 640, 61)},
      {"two pages: the track alone", 2, 96, 1, 70, 0, 0, R(0, 0, 0, 0)},
      {"144 DPI: dashes stay 3 every 6", 5, 144, 1, 100, 240, 40, R(0, 83, 480, 92)},
      {"no current page", 5, 96, -1, 0, 160, 0, R(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    const TWizardGeometry g{R(0, 0, dux::ScaleToDpi(640, c.dpi), dux::ScaleToDpi(480, c.dpi)), c.dpi};
    TWizardProgressViewInfo strip;
    strip.Calculate(g.ProgressRect(), c.pages, c.dpi);
    const TStripPaint paint = strip.Paint(c.index, c.progress);
    EXPECT_EQ(strip.StepWidth(), c.step) << c.what;
    EXPECT_EQ(paint.Track, g.ProgressRect()) << c.what;
    ASSERT_EQ(paint.Dashes.size(), c.dashes) << c.what;
    if (!paint.Dashes.empty()) {
      // The first dash starts at the left edge of the page's segment; empty dash lists, from two
      // pages or index -1, skip these checks.
      const int left = c.index * c.step;
      EXPECT_EQ(paint.Dashes[1].left - paint.Dashes[0].left, 6) << c.what;
      EXPECT_EQ(paint.Dashes[0], R(left, strip.ContentRect().top, left + 3, strip.ContentRect().bottom)) << c.what;
    }
    EXPECT_EQ(paint.Done, c.done) << c.what;
  }
}

TEST(WizardLayout, StripKeepsItsStepWhenPagesDropToTwo) {
  TWizardProgressViewInfo strip;
  // Five pages set the step to 640 / 4 = 160; the call with two pages must leave it there.
  strip.Calculate(R(0, 53, 640, 63), 5, 96);
  strip.Calculate(R(0, 53, 640, 63), 2, 96);
  EXPECT_EQ(strip.StepWidth(), 160);
}

TEST(WizardLayout, TaskbarProgressAndProgressBars) {
  struct Case {
    int index, progress, pages;
    TTaskbarProgress expected;
  };
  // With index 3 of five pages, three earlier pages at 100 plus 42 give 342 of 100 * 4 = 400;
  // index -1 gives 0, and one page gives a maximum of 0.
  const Case cases[] = {{0, 0, 5, {0, 400}},   {3, 42, 5, {342, 400}}, {4, 0, 5, {400, 400}},
                        {0, 70, 2, {70, 100}}, {-1, 0, 5, {0, 400}},   {0, 0, 1, {0, 0}}};
  for (const Case& c : cases)
    EXPECT_EQ(WizardTaskbarProgress(c.index, c.progress, c.pages), c.expected) << c.index << "/" << c.pages;

  // The overall position in the high half, the action's in the low half, both unsigned.
  EXPECT_EQ(ProgressBarsOf(PackProgress(100, 50)), (TProgressBars{50, 100}));
  EXPECT_EQ(ProgressBarsOf(PackProgress(0, 0)), (TProgressBars{0, 0}));
  // The 32-bit value sign-extends to a negative intptr_t, yet both halves still read as unsigned:
  // 65535 overall, 1 for the action.
  EXPECT_EQ(ProgressBarsOf(intptr_t(int32_t(0xFFFF0001))), (TProgressBars{1, 65535}));
}

TEST(WizardLayout, ColourTables) {
  // Accent, background and header text differ between the tables, while the version label keeps
  // one colour in both.
  const TWizardColors light = WizardColors(false), dark = WizardColors(true);
  EXPECT_EQ(light.Accent, 0xDE8C33u);
  EXPECT_EQ(dark.Accent, 0xAC671Cu);
  EXPECT_EQ(light.Background, 0xFFFFFFu);
  EXPECT_EQ(dark.Background, 0x262626u);
  EXPECT_EQ(light.HeaderText, 0x000000u);
  EXPECT_EQ(dark.HeaderText, 0xFFFFFFu);
  EXPECT_EQ(dark.Track, 0x2A2A2Au);
  EXPECT_EQ(light.VersionText, dark.VersionText);
  // The controls stand on the same background as the pages that hold them.
  EXPECT_EQ(dux::DUXSkin(false).Window, light.Background);
  EXPECT_EQ(dux::DUXSkin(true).Window, dark.Background);
}

}  // namespace
}  // namespace setup::ui

/*
 * Tests the close action's pass and loop logic with fake closers and pauses, so no real windows or
 * sleeps are involved.
 */
#include "product/action_close_applications.h"

#include <gtest/gtest.h>

#include <vector>

#include "dux/text.h"

namespace setup::vorn {
namespace {

TEST(TSetupActionCloseApplications, VisitsEveryClassInOrderAndReportsWhatItFound) {
  std::vector<dux::String> visited;
  EXPECT_FALSE(TSetupActionCloseApplications::ClosePass([&](const char16_t* windowClass) {
    visited.push_back(windowClass);
    return false;
  }));
  EXPECT_EQ(visited,
            (std::vector<dux::String>{u"TVORN2EditorForm", u"TVORN2MainW", u"TVORN3MainWindow", u"TVORNATEForm",
                                      u"TVORNConverterMainForm", u"TVORNLibMainForm", u"TVORNMainForm"}));
  EXPECT_TRUE(TSetupActionCloseApplications::ClosePass(
      [](const char16_t* windowClass) { return dux::String(windowClass) == u"TVORN3MainWindow"; }));
}

// With one window a pass for n passes, the loop pauses n+1 times: for 1, pass one closes and
// pauses, pass two finds none but still pauses, giving 2; nothing at all gives 0.
TEST(TSetupActionCloseApplications, PausesOnlyOnceSomethingWasClosed) {
  const struct {
    int windows;  // passes that find a window, before one that finds none
    int pauses;
  } cases[] = {{0, 0}, {1, 2}, {3, 4}};
  for (const auto& c : cases) {
    int passesWithWindow = c.windows, pauses = 0;
    const auto closeFirst = [&](const char16_t* windowClass) {
      // One window a pass, found under the last class.
      return dux::String(windowClass) == u"TVORNMainForm" && passesWithWindow-- > 0;
    };
    EXPECT_EQ(TSetupActionCloseApplications::CloseAll(closeFirst, [&] { ++pauses; }), c.pauses) << c.windows;
    EXPECT_EQ(pauses, c.pauses) << c.windows;
  }
}

}  // namespace
}  // namespace setup::vorn

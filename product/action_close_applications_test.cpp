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

}  // namespace
}  // namespace setup::vorn

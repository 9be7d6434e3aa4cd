#include "product/vorn_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/setup_test_support.h"
#include "dux/text.h"

namespace setup::vorn {
namespace {

// The names in order; every class makes its action (cheaply: nothing runs before Execute).
std::vector<dux::String> Names(std::span<const TVornPlanAction> plan) {
  setup::testing::FakeSession session;
  std::vector<dux::String> names;
  for (const TVornPlanAction& action : plan) {
    EXPECT_NE(action.Class(session), nullptr) << dux::ToUtf8(action.Name);
    names.push_back(action.Name);
  }
  return names;
}

TEST(VornPlan, InstallationClosesVornThenUnpacksThenWritesTheConfiguration) {
  EXPECT_EQ(Names(VornInstallActions()), (std::vector<dux::String>{u"CloseApplications", u"Extract", u"Config"}));
}

TEST(VornPlan, UninstallationClosesVornThenUndoesTheIntegrationThenRemovesTheFiles) {
  EXPECT_EQ(Names(VornUninstallActions()),
            (std::vector<dux::String>{u"CloseApplications", u"UninstallIntegration", u"UninstallFiles"}));
}

}  // namespace
}  // namespace setup::vorn

#include "product/vorn_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "dux/text.h"

namespace setup::vorn {
namespace {

std::vector<dux::String> Names(std::span<const TVornPlanAction> plan) {
  std::vector<dux::String> names;
  for (const TVornPlanAction& action : plan) {
    EXPECT_NE(action.Class(), nullptr) << dux::ToUtf8(action.Name);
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

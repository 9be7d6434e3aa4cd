/*
 * Checks the VORN plan against fixed expectations. For each input it compares the chosen
 * installation or uninstallation action names, in order, and the pages that come before the
 * progress page. The Names helper also makes every chosen action from its class against a fake
 * session, so an entry whose class yields null fails with that action's name.
 */
#include "product/vorn_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/setup_test_support.h"
#include "dux/text.h"

namespace setup::vorn {
namespace {

// The names in order; every class makes its action (cheaply: nothing runs before Execute).
std::vector<dux::String> Names(const TVornPlanInput& input) {
  setup::testing::FakeSession session;
  std::vector<dux::String> names;
  for (const TVornPlanAction& action : VornActions(input)) {
    EXPECT_NE(action.Class(session), nullptr) << dux::ToUtf8(action.Name);
    names.push_back(action.Name);
  }
  return names;
}

using Names_ = std::vector<dux::String>;

// Each case turns on one condition or a combination. For "portable update on Windows 8.1",
// Integrate drops out because of the update and the portable copy, Shortcuts because of the
// update, and UpdateShellCache because 6 < 10.
TEST(VornPlan, InstallationActionsFollowTheRun) {
  struct Case {
    const char* what;
    TVornPlanInput input;
    Names_ expected;
  };
  const Case cases[] = {
      {"fresh",
       {},
       {u"CloseApplications", u"Prepare", u"Extract", u"Config", u"Integrate", u"Shortcuts", u"UpdateShellCache"}},
      {"update", {.Update = true}, {u"CloseApplications", u"Prepare", u"Extract", u"Config", u"UpdateShellCache"}},
      {"portable",
       {.Portable = true},
       {u"CloseApplications", u"Prepare", u"Extract", u"Config", u"Shortcuts", u"UpdateShellCache"}},
      {"portable update on Windows 8.1",
       {.Update = true, .Portable = true, .WindowsMajor = 6},
       {u"CloseApplications", u"Prepare", u"Extract", u"Config"}},
      {"add-ons offered",
       {.AddonsOffered = true},
       {u"CloseApplications", u"Prepare", u"AddonsInstall", u"Extract", u"Config", u"Integrate", u"Shortcuts",
        u"UpdateShellCache"}},
      {"Windows 8.1",
       {.WindowsMajor = 6},
       {u"CloseApplications", u"Prepare", u"Extract", u"Config", u"Integrate", u"Shortcuts"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.input), c.expected) << c.what;
}

TEST(VornPlan, UninstallationClosesVornThenUndoesTheIntegrationThenRemovesTheFiles) {
  // The portable flag does not change the uninstallation plan, so both values must give the same
  // three actions.
  for (const bool portable : {false, true}) {
    EXPECT_EQ(Names({.Uninstall = true, .Portable = portable}),
              (Names_{u"CloseApplications", u"UninstallIntegration", u"UninstallFiles"}));
  }
}

TEST(VornPlan, PagesBeforeTheProgressPage) {
  using K = TSetupPageKind;
  struct Case {
    const char* what;
    TVornPlanInput input;
    std::vector<TSetupPageKind> expected;
  };
  // The uninstallation case sets AddonsOffered to show that an uninstallation ignores it and gets
  // only its options page.
  const Case cases[] = {
      {"installation", {}, {K::Welcome, K::License, K::Setup, K::Integration, K::ReadyToInstall}},
      {"add-ons offered",
       {.AddonsOffered = true},
       {K::Welcome, K::License, K::Setup, K::Addons, K::Integration, K::ReadyToInstall}},
      // The integration page stays in the list and steps itself out of an update or a portable copy.
      {"update", {.Update = true}, {K::Welcome, K::License, K::Setup, K::Integration, K::ReadyToInstall}},
      {"uninstallation", {.Uninstall = true, .AddonsOffered = true}, {K::UninstallParams}},
  };
  for (const Case& c : cases) EXPECT_EQ(VornPages(c.input), c.expected) << c.what;
}

}  // namespace
}  // namespace setup::vorn

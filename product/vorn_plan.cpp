#include "product/vorn_plan.h"

#include <span>

#include "core/setup_action_extract.h"
#include "product/action_close_applications.h"
#include "product/action_config.h"
#include "product/action_uninstall_files.h"
#include "product/action_uninstall_integration.h"

namespace setup::vorn {
namespace {

using When = TVornPlanWhen;

// A running VORN holds its files and its configuration: it is closed before anything else. The old
// installation is backed up and cleared before the new files are unpacked; VORN.ini then records what
// was installed.
const TVornPlanAction kInstall[] = {
    {u"CloseApplications", SetupActionClass<TSetupActionCloseApplications>},
    {u"Extract", SetupActionClass<TSetupActionExtract>},
    {u"Config", SetupActionClass<TSetupActionConfig>},
};

// The integration goes first: its registration program is one of the files removed after it.
const TVornPlanAction kUninstall[] = {
    {u"CloseApplications", SetupActionClass<TSetupActionCloseApplications>},
    {u"UninstallIntegration", SetupActionClass<TSetupActionUninstallIntegration>},
    {u"UninstallFiles", SetupActionClass<TSetupActionUninstallFiles>},
};

bool Applies(When when, const TVornPlanInput& input) {
  switch (when) {
    case When::Always: return true;
    case When::AddonsOffered: return input.AddonsOffered;
    case When::NotUpdate: return !input.Update;
    case When::NotUpdateNorPortable: return !input.Update && !input.Portable;
    case When::Windows10OrLater: return input.WindowsMajor >= 10;
  }
  return false;
}

}  // namespace

std::vector<TVornPlanAction> VornActions(const TVornPlanInput& input) {
  const std::span<const TVornPlanAction> plan = input.Uninstall ? std::span(kUninstall) : std::span(kInstall);
  std::vector<TVornPlanAction> chosen;
  for (const TVornPlanAction& action : plan) {
    if (Applies(action.When, input)) chosen.push_back(action);
  }
  return chosen;
}

}  // namespace setup::vorn

#include "product/vorn_plan.h"

#include <span>

#include "core/setup_action_extract.h"
#include "product/action_addons_install.h"
#include "product/action_close_applications.h"
#include "product/action_config.h"
#include "product/action_integrate.h"
#include "product/action_prepare.h"
#include "product/action_shortcuts.h"
#include "product/action_uninstall_files.h"
#include "product/action_uninstall_integration.h"
#include "product/action_update_shell_cache.h"

namespace setup::vorn {
namespace {

using When = TVornPlanWhen;

// A running VORN holds its files and its configuration: it is closed before anything else. The old
// installation is backed up and cleared before the new files are unpacked; VORN.ini then records what
// was installed. The add-on installer starts before the unpacking and runs beside it. Windows is told
// about VORN only once its files are in place; an update keeps the integration it has, and a portable copy
// is not registered with Windows.
const TVornPlanAction kInstall[] = {
    {u"CloseApplications", SetupActionClass<TSetupActionCloseApplications>},
    {u"Prepare", SetupActionClass<TSetupActionPrepare>},
    {u"AddonsInstall", SetupActionClass<TSetupActionAddonsInstall>, When::AddonsOffered},
    {u"Extract", SetupActionClass<TSetupActionExtract>},
    {u"Config", SetupActionClass<TSetupActionConfig>},
    {u"Integrate", SetupActionClass<TSetupActionIntegrate>, When::NotUpdateNorPortable},
    {u"Shortcuts", SetupActionClass<TSetupActionShortcuts>, When::NotUpdate},
    {u"UpdateShellCache", SetupActionClass<TSetupActionUpdateShellCache>, When::Windows10OrLater},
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
  using Plan = std::span<const TVornPlanAction>;
  const Plan plan = input.Uninstall ? Plan(kUninstall) : Plan(kInstall);
  std::vector<TVornPlanAction> chosen;
  for (const TVornPlanAction& action : plan) {
    if (Applies(action.When, input)) chosen.push_back(action);
  }
  return chosen;
}

std::vector<TSetupPageKind> VornPages(const TVornPlanInput& input) {
  using Kind = TSetupPageKind;
  if (input.Uninstall) return {Kind::UninstallParams};
  std::vector<TSetupPageKind> pages = {Kind::Welcome, Kind::License, Kind::Setup};
  if (input.AddonsOffered) pages.push_back(Kind::Addons);
  pages.insert(pages.end(), {Kind::Integration, Kind::ReadyToInstall});
  return pages;
}

}  // namespace setup::vorn

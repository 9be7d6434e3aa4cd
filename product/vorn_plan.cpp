#include "product/vorn_plan.h"

#include "core/setup_action_extract.h"
#include "product/action_close_applications.h"
#include "product/action_config.h"
#include "product/action_uninstall_files.h"
#include "product/action_uninstall_integration.h"

namespace setup::vorn {
namespace {

// A running VORN holds its files and its configuration: it is closed before anything else.
const TVornPlanAction kInstall[] = {
    {u"CloseApplications", SetupActionClass<TSetupActionCloseApplications>},
    {u"Extract", SetupActionClass<TSetupActionExtract>},
    // VORN.ini records what the extraction installed.
    {u"Config", SetupActionClass<TSetupActionConfig>},
};

// The integration goes first: its registration program is one of the files removed after it.
const TVornPlanAction kUninstall[] = {
    {u"CloseApplications", SetupActionClass<TSetupActionCloseApplications>},
    {u"UninstallIntegration", SetupActionClass<TSetupActionUninstallIntegration>},
    {u"UninstallFiles", SetupActionClass<TSetupActionUninstallFiles>},
};

}  // namespace

std::span<const TVornPlanAction> VornInstallActions() { return kInstall; }
std::span<const TVornPlanAction> VornUninstallActions() { return kUninstall; }

}  // namespace setup::vorn

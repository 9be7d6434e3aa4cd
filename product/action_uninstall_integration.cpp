/*
 * Builds the uninstaller's integration step from three removal tasks in a fixed order (shell menu,
 * shortcuts, registry). Execute runs the tasks one after another and reports progress after each.
 */
#include "product/action_uninstall_integration.h"

#include "product/setup_helper.h"
#include "product/update_task_uninstall.h"

namespace setup::vorn {

TSetupActionUninstallIntegration::TSetupActionUninstallIntegration(ISetupSession& session) : TSetupAction(session) {
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShellMenu>(session));
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShortcuts>(session));
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveFromRegistry>(session));
}

TSetupActionUninstallIntegration::~TSetupActionUninstallIntegration() = default;

void TSetupActionUninstallIntegration::Execute() {
  Log(GetCommonText(u"A9"));
  const int32_t n = TaskCount();
  for (int32_t i = 0; i < n; ++i) {
    // Passes no deletion list to the task.
    TaskItems(i).Execute(nullptr);
    // Progress is the share of tasks done, so the last of the three reports 100. With no tasks the
    // loop never divides.
    SetProgress(MulDiv(100, i + 1, n));
  }
}

}  // namespace setup::vorn

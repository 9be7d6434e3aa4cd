#include "product/action_uninstall_integration.h"

#include "product/setup_helper.h"
#include "product/update_task_uninstall.h"

namespace setup::vorn {

TSetupActionUninstallIntegration::TSetupActionUninstallIntegration() {
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShellMenu>());
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShortcuts>());
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveFromRegistry>());
}

TSetupActionUninstallIntegration::~TSetupActionUninstallIntegration() = default;

void TSetupActionUninstallIntegration::Execute() {
  Log(GetCommonText(u"A9"));
  const int32_t n = TaskCount();
  for (int32_t i = 0; i < n; ++i) {
    TaskItems(i).Execute(nullptr);
    SetProgress(MulDiv(100, i + 1, n));
  }
}

}  // namespace setup::vorn

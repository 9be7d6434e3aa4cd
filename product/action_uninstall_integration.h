// TSetupActionUninstallIntegration: the uninstaller's first own action. Undoes the Windows integration:
// the shell-menu libraries, the shortcuts, and the registration.
#pragma once

#include <memory>
#include <vector>

#include "core/setup_action.h"
#include "product/update_task.h"

namespace setup::vorn {

class TSetupActionUninstallIntegration : public TSetupAction {
 public:
  // Creates the three tasks (cheap: nothing runs before Execute).
  explicit TSetupActionUninstallIntegration(ISetupSession& session);
  ~TSetupActionUninstallIntegration() override;

  // Status "A9"; runs each task without a deletion list, with progress after each.
  void Execute() override;

  int32_t TaskCount() const { return int32_t(Tasks.size()); }
  TSetupUpdateTask& TaskItems(int32_t index) const { return *Tasks.at(size_t(index)); }

 private:
  std::vector<std::unique_ptr<TSetupUpdateTask>> Tasks;
};

}  // namespace setup::vorn

// TSetupActionUpdateShellCache: the installation's last step on Windows 10 and later. Tells the shell that
// file associations changed, so that Explorer shows the new icons and verbs without a restart.
#pragma once

#include <chrono>

#include "core/setup_action.h"

namespace setup::vorn {

class TSetupActionUpdateShellCache : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // Gives Explorer time to rebuild its caches before the finish page offers to start VORN.
  static constexpr std::chrono::milliseconds kPause{1000};

  // NotifyAssociationsChanged, then the pause. No status text.
  void Execute() override;
};

// SHChangeNotify(SHCNE_ASSOCCHANGED) with a flush; nothing natively.
void NotifyAssociationsChanged();

}  // namespace setup::vorn

/*
 * Sends the platform's association notice, then blocks the calling thread for kPause.
 */
#include "product/action_update_shell_cache.h"

#include <thread>

namespace setup::vorn {

void TSetupActionUpdateShellCache::Execute() {
  NotifyAssociationsChanged();
  std::this_thread::sleep_for(kPause);
}

}  // namespace setup::vorn

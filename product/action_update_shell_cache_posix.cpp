/*
 * A native build has no shell to notify, so this does nothing.
 */
#include "product/action_update_shell_cache.h"

namespace setup::vorn {

void NotifyAssociationsChanged() {}

}  // namespace setup::vorn

/*
 * Broadcasts an association change and returns once the shell has handled it.
 */
#include <shlobj.h>
#include <windows.h>

#include "product/action_update_shell_cache.h"

namespace setup::vorn {

void NotifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr); }

}  // namespace setup::vorn

// Natively there is neither a registry nor another program's window to find.
#include "product/product_info_vorn.h"

namespace setup::vorn {

bool FindRegisteredProductFolder(const String&, String&) { return false; }
bool FindRunningProductFolder(String&) { return false; }

}  // namespace setup::vorn

/*
 * Outside Windows no window can be found, so nothing closes.
 */
#include "product/action_close_applications.h"

namespace setup::vorn {

bool CloseFirstWindowOfClass(const char16_t*) { return false; }

}  // namespace setup::vorn

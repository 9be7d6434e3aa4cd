#include "core/setup_system.h"

namespace setup {

// No Windows runs here.
int32_t SystemWindowsMajorVersion() { return 0; }
int32_t SystemWindowsMinorVersion() { return 0; }

}  // namespace setup

// What a screen reader is told about a window's controls: each visible control's accessible role and name,
// read through the system's accessibility interface (IAccessible) as a screen reader reads them.
#pragma once

#include <windows.h>

#include "dux/text.h"

namespace setup::test {

// One line a visible control, in the window's order: `role "name"` (the system's words for the role), indented
// by depth; controls the accessibility interface cannot describe are named so.
dux::String DescribeAccessibility(HWND window);

}  // namespace setup::test

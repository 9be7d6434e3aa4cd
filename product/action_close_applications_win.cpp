/*
 * Closes a product window, found by its class, through the Windows API.
 */
#include <windows.h>

#include "product/action_close_applications.h"

namespace setup::vorn {

bool CloseFirstWindowOfClass(const char16_t* windowClass) {
  HWND window = FindWindowW(reinterpret_cast<const wchar_t*>(windowClass), nullptr);
  if (!window) return false;
  // Returns only once the window has handled WM_CLOSE.
  SendMessageW(window, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace setup::vorn

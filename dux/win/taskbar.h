// TDUXAeroPeek: the progress on a window's taskbar button (ITaskbarList3): a value of a maximum, and the
// normal or error state. Where the shell offers no taskbar list, it does nothing.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>

#include "dux/win/handle.h"

namespace dux::win {

class TDUXAeroPeek {
 public:
  explicit TDUXAeroPeek(HWND window) : window_(window) {}
  // Does nothing when the pair is what the button shows already.
  void SetProgress(uint64_t value, uint64_t maximum);
  void SetError(bool error);

 private:
  ITaskbarList3* Taskbar();

  HWND window_;
  ComPtr<ITaskbarList3> taskbar_;
  bool tried_ = false;
  uint64_t value_ = UINT64_MAX, maximum_ = UINT64_MAX;
  bool error_ = false;
};

}  // namespace dux::win

#include "product/action_close_applications.h"

#include <chrono>
#include <thread>

namespace setup::vorn {

bool TSetupActionCloseApplications::ClosePass(const std::function<bool(const char16_t*)>& closeFirst) {
  bool found = false;
  for (const char16_t* windowClass : kWindowClasses) {
    if (closeFirst(windowClass)) found = true;
  }
  return found;
}

void TSetupActionCloseApplications::Execute() {
  Log(GetCommonText(u"A8"));
  bool found;
  do {
    found = ClosePass(CloseFirstWindowOfClass);
    // A closing program may still hold its files for a moment after its window is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPassPause));
  } while (found);
}

}  // namespace setup::vorn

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

int TSetupActionCloseApplications::CloseAll(const std::function<bool(const char16_t*)>& closeFirst,
                                            const std::function<void()>& pause) {
  int pauses = 0;
  for (bool closedAny = false;;) {
    const bool found = ClosePass(closeFirst);
    closedAny = closedAny || found;
    // A closing program may still hold its files for a moment after its window is gone; with nothing
    // closed there is nothing to wait for.
    if (!closedAny) return pauses;
    pause();
    ++pauses;
    if (!found) return pauses;
  }
}

void TSetupActionCloseApplications::Execute() {
  Log(GetCommonText(u"A8"));
  CloseAll(CloseFirstWindowOfClass, [] { std::this_thread::sleep_for(std::chrono::milliseconds(kPassPause)); });
}

}  // namespace setup::vorn

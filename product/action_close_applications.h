// TSetupActionCloseApplications: the first action of both installation and uninstallation. Closes every
// running part of the product by sending WM_CLOSE to its main windows, pass after pass, until a pass
// finds none.
#pragma once

#include <array>
#include <functional>

#include "core/setup_action.h"

namespace setup::vorn {

class TSetupActionCloseApplications : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // The main-window classes of the product's programs, in the order each pass visits them.
  static constexpr std::array<const char16_t*, 7> kWindowClasses = {
      u"TVORN2EditorForm",       u"TVORN2MainW",      u"TVORN3MainWindow", u"TVORNATEForm",
      u"TVORNConverterMainForm", u"TVORNLibMainForm", u"TVORNMainForm"};
  // The pause after every pass, in milliseconds.
  static constexpr unsigned kPassPause = 2000;

  // Status "A8", then passes until one finds no window; at least one pause.
  void Execute() override;
  // Closing the product changes nothing on disk, so it (and its pause) runs while the product package is
  // still being read.
  bool ChangesDisk() const override { return false; }

  // One pass: `closeFirst` is called with each class in order and answers whether it found (and closed)
  // a window of that class. True when any was found.
  static bool ClosePass(const std::function<bool(const char16_t* windowClass)>& closeFirst);
  // Passes until one finds no window, with `pause` after every pass once a window was closed (after the
  // last one too: the program may still be ending). Nothing found at all: no pause. Returns the pauses.
  static int CloseAll(const std::function<bool(const char16_t* windowClass)>& closeFirst,
                      const std::function<void()>& pause);
};

// Sends WM_CLOSE (synchronously) to the first top-level window of the class; false when there is none.
// Natively there are no windows.
bool CloseFirstWindowOfClass(const char16_t* windowClass);

}  // namespace setup::vorn

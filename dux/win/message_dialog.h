// TDUXMessageDialog: a modal message box in the skin's colours - a dialog of the system's dialog class
// (#32770), so that Enter, Escape, Tab and screen readers treat it as any message box.
#pragma once

#include <windows.h>

#include "dux/text.h"

namespace dux::win {

class TDUXMessageDialog {
 public:
  // `style` is a message-box style: MB_OK or MB_OKCANCEL, an icon (MB_ICONERROR, MB_ICONQUESTION,
  // MB_ICONWARNING, MB_ICONINFORMATION) and MB_DEFBUTTON2 for Cancel as the default. Answers IDOK or
  // IDCANCEL (Escape and the close box answer IDCANCEL).
  static int Show(HWND owner, StringView text, StringView caption, UINT style);
  // The buttons' captions in the user's language, process-wide ("OK" and "Cancel" until set).
  static void SetButtonCaptions(StringView ok, StringView cancel);
};

}  // namespace dux::win

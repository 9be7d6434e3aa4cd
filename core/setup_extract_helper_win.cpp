#include <windows.h>

#include "core/setup_extract_helper.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"

namespace setup {

using dux::String;
using dux::win::W;

TSetupFileInUseAnswer SystemFileInUseQuestion(const String& text) {
  // Owned by the active window of the main thread (the wizard), so that it stays in front of it.
  const int answer = MessageBoxW(GetActiveWindow(), W(text), nullptr,
                                 MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL);
  switch (answer) {
    case IDRETRY: return TSetupFileInUseAnswer::Retry;
    case IDIGNORE: return TSetupFileInUseAnswer::Ignore;
    default: return TSetupFileInUseAnswer::Abort;
  }
}

}  // namespace setup

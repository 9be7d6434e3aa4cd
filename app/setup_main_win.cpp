// Setup.exe and, copied as Uninstall.exe, the uninstaller.
#include <windows.h>

#include "app/startup_win.h"
#include "core/setup_process.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // First of all: no library from the download or temporary folder may load in our place.
  setup::RestrictLibraryLoading();
  return setup::app::RunSetupProgram(setup::app::SystemStartupSeams());
}

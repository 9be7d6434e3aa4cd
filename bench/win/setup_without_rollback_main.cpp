// The benchmark's Setup.exe without a rollback record: the same program in every other respect, so that
// bench/rollback.sh measures what the record costs an update.
#include <windows.h>

#include "app/startup_win.h"
#include "core/setup.h"
#include "core/setup_process.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  setup::RestrictLibraryLoading();
  setup::app::TStartupSeams seams = setup::app::SystemStartupSeams();
  seams.CreateSession = [](const setup::app::String& arguments) {
    setup::TSetupParts parts = setup::app::SystemSessionParts();
    parts.KeepsRollback = false;
    return std::make_unique<setup::TSetup>(arguments, std::move(parts));
  };
  return setup::app::RunSetupProgram(seams);
}

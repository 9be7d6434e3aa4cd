// Starting programs as the desktop user from an elevated installer.
//
// The first, non-elevated instance owns a hidden message-only window; the elevated instance that it
// started gets the window's handle through its SKIPUAC switch and sends each program to start there as
// a WM_COPYDATA request tagged with the registered message "SpawnToken". The first instance opens the
// request's text with the shell, with its own rights.
//
// A request is honoured only when its wParam names a window of the process that the first instance
// started elevated (TrustProcess); anything else is refused. Without a first instance, programs are
// opened through Explorer, which runs as the desktop user. Windows only; main thread only.
#pragma once

#include <cstdint>

#include "dux/text.h"

namespace setup {

class TSetupSpawnService {
 public:
  TSetupSpawnService() = delete;

  // Sets the service up once per process: a non-zero `window` is the first instance's window (this is
  // the elevated instance); 0 creates the own window. Raises Exception "SpawnService is already
  // initialized" the second time.
  static void Initialize(intptr_t window);
  // Starts `command_text` (a file, folder, document or URL) as the desktop user. Failures are ignored.
  static void Spawn(const dux::String& command_text);
  // The process whose requests the own window honours; 0 honours none.
  static void TrustProcess(uint32_t process_id);
  // Destroys the own window and forgets everything (at the end of the process, and between tests).
  static void Finalize();

  static intptr_t SpawnWindow();
  static bool SpawnOwner();
  static uint32_t SpawnTokenMessage();
};

}  // namespace setup

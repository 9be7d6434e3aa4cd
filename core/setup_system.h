// TSetupSystem: what the session asks of the machine where a test answers instead - the users of the
// machine, the Windows version, the free room on a volume and the question about a file in use. The program's session
// takes the machine's own; tests hand theirs to the session with its parts. This is the one place for such seams of the
// session.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/setup_destination.h"
#include "core/setup_users.h"
#include "dux/text.h"

namespace setup {

enum class TSetupFileInUseAnswer { Abort, Retry, Ignore };

// Asks about a target that stays locked; runs on the main thread. `text` is "Common"/"QM2" formatted
// with the target path.
using TSetupFileInUseQuestion = std::function<TSetupFileInUseAnswer(const dux::String& text)>;

struct TSetupSystem {
  // Every user of the machine with their application-data folder (TSetupUsers::Populate).
  std::function<void(const TSetupUserProc& proc)> PopulateUsers;
  // The system's message box (warning icon, Abort / Retry / Ignore, Retry default); natively Abort.
  TSetupFileInUseQuestion AskFileInUse;
  // A silent run asks nobody: it tries a file in use again for this long, then gives up as Abort would.
  std::chrono::milliseconds SilentInUseWait{10000};
  // The running Windows' major version (10 for Windows 10 and 11); natively 0.
  std::function<int32_t()> WindowsMajorVersion;
  // Its minor version (2 for Windows 8, 3 for 8.1, 0 for 10 and 11); natively 0.
  std::function<int32_t()> WindowsMinorVersion;
  // The bytes this user may still write on the volume that holds `folder`, an existing folder; negative
  // when the system cannot tell.
  std::function<int64_t(const dux::String& folder)> FreeSpace;
  // What an existing path leads to (its final path and identity) and the machine's folders that cannot be
  // the destination (core/setup_destination.h); natively nothing resolves and no folder is known.
  TPathResolver ResolvePath;
  std::function<TDestinationFolders()> DestinationFolders;
  // An existing folder that users other than the administrators may change (core/setup_program_folder.h);
  // false where the system cannot tell.
  std::function<bool(const dux::String& folder)> FolderOpenToNonAdministrators;
};

// The running Windows' major version as the system reports it, whatever the program's manifest says.
int32_t SystemWindowsMajorVersion();
int32_t SystemWindowsMinorVersion();
// GetDiskFreeSpaceExW's room free to the caller; natively statvfs' blocks free to unprivileged users.
int64_t SystemFreeSpace(const dux::String& folder);

// Windows `major`.`minor` or later, as `system` answers.
bool IsWindowsVersionOrLater(const TSetupSystem& system, int32_t major, int32_t minor);

// `system` with the machine's own answer wherever it has none.
TSetupSystem WithMachineDefaults(TSetupSystem system);

}  // namespace setup

// The exit codes of Setup.exe and Uninstall.exe, so that scripted installations can tell a failed or
// declined run from a successful one. A first instance that relaunched itself elevated ends with the
// elevated instance's code.
#pragma once

namespace setup {

// The run did its work (or had none to do).
constexpr int kExitDone = 0;
// The program could not start: the "Setup" box at start-up.
constexpr int kExitCouldNotStart = 1;
// The user declined elevation or cancelled before any work began.
constexpr int kExitDeclined = 2;
// The work failed.
constexpr int kExitFailed = 4;
// The user cancelled while the work was running.
constexpr int kExitCancelled = 5;

}  // namespace setup

// The program's dealings with processes of its own: elevation, the uninstaller's relaunch from a
// temporary folder, opening documents with the shell, running a program and waiting for it.
// The text rules are portable; the operations further down exist only in the Windows build.
#pragma once

#include <cstdint>
#include <functional>

#include "dux/text.h"

namespace setup {

using dux::String;
using dux::StringView;

// --- Portable rules -------------------------------------------------------------------------------

// The shell opens a text as a URL when it holds "://" or ":\\", or begins with "mailto:" (any case).
bool IsShellUrl(StringView text);

// The elevated instance's parameters: "/SKIPUAC=<window> " followed by the first instance's arguments.
String ElevatedParameters(int64_t window, StringView arguments);
// The uninstaller copy's parameters: /PATH="<installed folder>" (its trailing backslash doubled, as the C
// runtime reads it) followed by the arguments.
String UninstallerParameters(StringView installed_folder, StringView arguments);

// --- Windows operations ---------------------------------------------------------------------------

// Restricts library loading to the system folder (and to a library's own folder where asked for
// explicitly), so that no library beside a downloaded or temporary copy of the program is ever loaded.
// The entry point calls it first. False where the system does not offer it.
bool RestrictLibraryLoading();

// True under Wine (ntdll exports wine_get_version).
bool IsRunningUnderWine();
// True on Windows 6.0 (Vista) or later.
bool IsWindowsVistaOrLater();

// The administrator test (IsUserAnAdmin); under Wine everybody is an administrator, so the start-up's
// tests replace it through their seams.
bool IsUserAdministrator();

// Opens a file, folder, document or URL with the shell, passing `parameters` to a program (not to a URL).
// Under Wine a URL goes to "winebrowser" as its parameter. True when the shell accepted it.
// Tests observe what would reach the shell, instead of launching anything, through
// SetShellOpenHandler (empty restores the shell).
bool ShellOpen(const String& file, const String& parameters = {});
using ShellOpenHandler = std::function<bool(const String& file, const String& parameters)>;
void SetShellOpenHandler(ShellOpenHandler handler);

// The running module's full path and its temporary folder (with trailing backslash).
String ModuleFileName();
String TempFolder();

// The running module's file name is "Uninstall.exe" (any case).
bool IsUninstallerExe();
// The running module lies in the temporary folder or in a folder inside it.
bool IsRunningFromTempFolder();

// Copies a file into `folder` (the temporary folder when empty), overwriting a copy there, and marks the
// copy for deletion at the next restart. Returns the copy's path; raises EOSError with
// "source -> target" added when the copy fails.
String CopyToTemp(const String& file_name, const String& folder = {});

// Creates a new folder with a random name inside the temporary folder whose access list lets only
// administrators and the system change it (everyone else may read and run), and returns it with a
// trailing backslash. An elevated process starts programs only from such a folder. The caller marks it
// for deletion at the next restart once it has put its files in it. Raises EOSError on failure.
String CreatePrivateTempFolder();

// Tests only: told of each folder CreatePrivateTempFolder made, with the security descriptor it asked the
// system for (a SECURITY_DESCRIPTOR; null for none). Where the system keeps no access lists (Wine), what
// was asked for is all a test can check. An empty watcher tells nothing (the program's case).
using PrivateFolderWatcher = std::function<void(const String& folder, const void* security_descriptor)>;
void WatchPrivateFolders(PrivateFolderWatcher watcher);

// Copies the running uninstaller and its data file into a new private temporary folder, makes that the
// current directory, starts the copy with PATH set to the installed folder, waits for it (serving sent
// messages) and returns the result the copy handed over; kExitFailed when it handed over none (it died).
int RelaunchUninstallerFromTemp(const String& arguments);

// The uninstaller's copy hands its exit code to the process that started it through a file in its own
// private folder (only administrators can write there): the name of that file.
inline constexpr char16_t kUninstallerResultFile[] = u"Uninstall.result";
// Written by the copy as its last act: its exit code as decimal text beside its own module. Failures are
// ignored (the first process then reports a failure).
void HandOverUninstallerResult(int exit_code);
// Writes `exit_code` into the result file of `folder` (HandOverUninstallerResult's work).
void WriteUninstallerResult(const String& folder, int exit_code);
// Reads and removes the result file of the copy in `folder`; kExitFailed when there is none or it holds
// no number.
int TakeUninstallerResult(const String& folder);

// Starts the running module elevated ("runas") with "/SKIPUAC=<spawn window>" and `arguments`, serves
// spawn requests of that instance while waiting for it, and returns its exit code; kExitDeclined when
// the user declined the prompt. Raises EOSError when the start fails otherwise.
int RelaunchElevated(const String& arguments);

// Runs a command line (window shown) and waits for the program to end, on the main thread while
// dispatching sent messages. The program counts as started unless it stays busy for 5 seconds before
// accepting input. Returns whether it started; its exit code goes to `exit_code` when given.
bool RunAndWait(const String& command_line, uint32_t* exit_code = nullptr);
// Tests observe what RunAndWait would start, instead of starting it (empty restores the real start).
using RunAndWaitHandler = std::function<bool(const String& command_line, uint32_t* exit_code)>;
void SetRunAndWaitHandler(RunAndWaitHandler handler);

}  // namespace setup

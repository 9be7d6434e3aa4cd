// The start-up sequence of Setup.exe: settle elevation, build the session, relaunch the uninstaller from
// a private temporary folder, choose the language and run. Every dealing with the system goes through
// TStartupSeams, so that tests run the sequence in-process with an administrator check, an elevation and
// a message box of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "dux/text.h"

namespace setup {
class TSetup;
}

namespace setup::app {

using dux::String;
using dux::StringView;

// Windows message-box styles the sequence uses (winuser.h values).
inline constexpr uint32_t kBoxError = 0x10;        // MB_ICONERROR | MB_OK
inline constexpr uint32_t kBoxInformation = 0x40;  // MB_ICONINFORMATION | MB_OK

// The caption of every box the start-up shows.
inline constexpr char16_t kSetupCaption[] = u"Setup";

// A run with /AUTO /SILENT never waits for an answer: its error box, kept for a person who may be watching,
// closes by itself after this long, and the run ends with its exit code.
inline constexpr uint32_t kSilentBoxSeconds = 20;

struct TStartupSeams {
  // Whether the product module registered its product-information class.
  std::function<bool()> HasProductInfoClass;
  std::function<bool()> IsWindowsVistaOrLater;
  std::function<bool()> IsAdministrator;
  // Starts the program elevated, serves it until it ends and answers its exit code (kExitDeclined when
  // the user declined the prompt).
  std::function<int(const String& arguments)> RelaunchElevated;
  // Initialises the spawn service with the first instance's window (0: a window of its own).
  std::function<void(intptr_t window)> InitializeSpawnService;
  // Builds the session; its failures (packages, script, /UPDATE) leave it.
  std::function<std::unique_ptr<TSetup>(const String& arguments)> CreateSession;
  std::function<bool(const String& folder)> FolderExists;
  // The running uninstaller lies inside the temporary folder (then it never relaunches itself again).
  std::function<bool()> IsRunningFromTempFolder;
  // Copies the uninstaller into a private temporary folder, starts the copy, waits for it and answers the
  // result it handed over (kExitFailed when none).
  std::function<int(const String& arguments)> RelaunchUninstallerFromTemp;
  // The folder of the running uninstaller (the program folder before the relaunch); none in tests that
  // do not ask.
  std::function<String()> UninstallerFolder;
  // The copy's last act: hands its exit code to the uninstaller that started it.
  std::function<void(int exitCode)> HandOverUninstallerResult;
  // A modal box with the text, the caption and a Windows message-box style; it closes by itself after
  // `closeAfterSeconds` (0: it waits for the user).
  std::function<void(const String& text, const String& caption, uint32_t style, uint32_t closeAfterSeconds)>
      ShowMessage;
  // Runs the wizard window until it closes and answers the run's exit code (0 done, 2 closed before the work
  // began, 4 finished with errors, 5 cancelled while working). A failure to build the window leaves it.
  std::function<int(TSetup& setup)> RunWizard;
  // Leaves the reason of a failed silent run where it can be read afterwards without a box: the standard
  // error of a console or script that started the run, and the Windows Application event log.
  std::function<void(const String& text)> ReportSilentFailure;
  // Leaves a note of a silent run that goes on (a destination others may change) in the same places.
  std::function<void(const String& text)> ReportSilentNote;
  // The call stack of the exception being handled, one frame a line; empty when unknown.
  std::function<String()> ExceptionStackText;
};

// Runs the start-up sequence with the process's argument string and answers the exit code (exit_codes.h):
// 0 done, 1 the "Setup" box at start-up, 2 declined or closed before the work began, 4 the work failed, 5
// cancelled while working; a first instance that relaunched itself elevated answers the elevated instance's code, and
// an installed uninstaller answers the code of its copy in the temporary folder.
int RunStartup(const String& arguments, const TStartupSeams& seams);

// The error box's text, the stand-in for a crash reporter's bug report: the message, the exception's
// class name and the call stack where it was raised.
String BugReportText(StringView message, StringView className, StringView stackText);

}  // namespace setup::app

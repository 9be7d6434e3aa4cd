// The update tasks that undo the product's Windows integration: its shell-menu libraries, its shortcuts,
// and its registration (file associations through Elevator.exe, and the uninstall entry). None of them
// raises for what it cannot undo.
#pragma once

#include <array>
#include <vector>

#include "dux/text.h"
#include "product/update_task.h"

namespace setup {
class TSetupChanges;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

// Unregisters and deletes "System\vorn_menu32.dll" and "System\vorn_menu64.dll" of the program folder.
class TSetupUpdateTaskRemoveShellMenu : public TSetupUpdateTask {
 public:
  using TSetupUpdateTask::TSetupUpdateTask;
  void Execute(dux::TDUXStringList* list) override;
  // The same for a given program folder, through the door (with a record, the libraries are moved aside and
  // registered again when the installation is undone).
  static void RemoveFrom(const String& destPath, TSetupChanges& changes);
};

// Removes the uninstall entries "VORN3" and "VORN" that record a folder inside the program folder; entries
// of copies elsewhere stay.
class TSetupUpdateTaskRemoveUninstallInfo : public TSetupUpdateTask {
 public:
  using TSetupUpdateTask::TSetupUpdateTask;
  void Execute(dux::TDUXStringList* list) override;
};

// The folders that hold shortcuts, in the order they are cleaned.
struct TShortcutFolders {
  String Desktop;          // the current user's desktop
  String CommonDesktop;    // the all-users desktop
  String StartMenu;        // the current user's Start menu
  String CommonPrograms;   // the all-users Start menu programs
  String CommonStartMenu;  // the all-users Start menu
};

// Removes the shortcuts "VORN", and "VORN3" when the installed version is below 4000.
class TSetupUpdateTaskRemoveShortcuts : public TSetupUpdateTask {
 public:
  using TSetupUpdateTask::TSetupUpdateTask;
  void Execute(dux::TDUXStringList* list) override;
  // Removes <desktop folders>\<name>.lnk and the folders <Start menu folders>\<name>\ with their contents
  // through the door.
  static void RemoveShortcuts(StringView name, const TShortcutFolders& folders, TSetupChanges& changes);
};

// Runs "<program folder>Elevator.exe" /REG=U and waits for it, then removes the uninstall entry.
class TSetupUpdateTaskRemoveFromRegistry : public TSetupUpdateTask {
 public:
  using TSetupUpdateTask::TSetupUpdateTask;
  void Execute(dux::TDUXStringList* list) override;
  // The registration program's command line; its path is quoted, so that a folder with blanks cannot
  // make another program run in its place.
  static String ElevatorCommandLine(StringView destPath);
};

// --- Platform steps (twins) ---

// Calls the library's DllUnregisterServer (Windows); nothing natively.
void UnregisterComServer(const String& libraryPath);
// The shell's special folders, each with a trailing backslash; a folder the shell cannot give is the
// temporary folder. Natively there are none: every field is empty and nothing is removed.
TShortcutFolders GetShortcutFolders();
// Runs the command line and waits for the program; failures to start are ignored. Nothing natively.
void RunRegistrationProgram(const String& commandLine);
// Removes the uninstall entry of the product (Windows); nothing natively.
void RemoveUninstallEntry(const String& productName);

}  // namespace setup::vorn

/*
 * Implements the tasks that undo the product's Windows integration. Each Execute ignores the
 * deletion list and works on the session's program folder through Changes(). The system calls sit
 * in the platform steps, which do nothing outside Windows.
 */
#include "product/update_task_uninstall.h"

#include "core/setup_app_repo.h"
#include "core/setup_changes.h"
#include "core/setup_file_helpers.h"
#include "core/setup_product_info.h"
#include "core/setup_session.h"
#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_system.h"
#include "product/product_info_vorn.h"
#include "product/setup_helper.h"

namespace setup::vorn {
void TSetupUpdateTaskRemoveShellMenu::RemoveFrom(const String& destPath, TSetupChanges& changes) {
  for (const char16_t* name : {u"System\\vorn_menu32.dll", u"System\\vorn_menu64.dll"}) {
    const String library = destPath + name;
    // A missing library is skipped, as is one that BeforeUnregisterServer declines. Only after it
    // agrees is the library unregistered and removed, so the change record knows of it first.
    if (!dux::FileExists(library) || !changes.BeforeUnregisterServer(library)) continue;
    UnregisterComServer(library);
    changes.Remove(library);
  }
}

void TSetupUpdateTaskRemoveShellMenu::Execute(dux::TDUXStringList*) { RemoveFrom(Session().DestPath(), Changes()); }

void TSetupUpdateTaskRemoveUninstallInfo::Execute(dux::TDUXStringList*) {
  const String& dest = Session().DestPath();
  if (dest.empty()) return;  // every folder would "begin" with it
  for (const char16_t* name : {u"VORN3", u"VORN"}) {
    String folder;
    // An entry is skipped when it is not found, or when StartsText does not match its recorded
    // folder with the program folder.
    if (!FindRegisteredProductFolder(name, folder) || !dux::StartsText(folder, dest)) continue;
    // The key is noted in both the 64-bit and 32-bit registry views before the entry is removed.
    for (const bool wow32 : {false, true})
      Changes().BeforeKeyChange(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(name));
    RemoveUninstallEntry(name);
  }
}

void TSetupUpdateTaskRemoveShortcuts::RemoveShortcuts(StringView name, const TShortcutFolders& folders,
                                                      TSetupChanges& changes) {
  // These tasks undo what they can and never stop the run for what they cannot.
  for (const String* desktop : {&folders.Desktop, &folders.CommonDesktop}) {
    // Empty folders are skipped; natively every folder is empty, so nothing is removed.
    if (!desktop->empty()) changes.Remove(*desktop + String(name) + u".lnk");
  }
  for (const String* menu : {&folders.StartMenu, &folders.CommonPrograms, &folders.CommonStartMenu}) {
    if (!menu->empty()) changes.RemoveFolder(*menu + String(name) + u"\\", false);
  }
}

void TSetupUpdateTaskRemoveShortcuts::Execute(dux::TDUXStringList*) {
  const TShortcutFolders folders = GetShortcutFolders();
  RemoveShortcuts(u"VORN", folders, Changes());
  // Generation 3 named its shortcuts "VORN3".
  if (ProductInfo().GetInstalledVersion() < kGeneration4Version) RemoveShortcuts(u"VORN3", folders, Changes());
}

String TSetupUpdateTaskRemoveFromRegistry::ElevatorCommandLine(StringView destPath) {
  // "C:\Program Files\VORN\" gives "\"C:\Program Files\VORN\Elevator.exe\" /REG=U", so destPath
  // must end in a separator.
  return u"\"" + String(destPath) + u"Elevator.exe\" /REG=U";
}

void TSetupUpdateTaskRemoveFromRegistry::Execute(dux::TDUXStringList*) {
  // The registration program runs before the uninstall entry is removed.
  RunRegistrationProgram(ElevatorCommandLine(Session().DestPath()));
  const String name = ProductInfo().GetProductName();
  for (const bool wow32 : {false, true})
    Changes().BeforeKeyChange(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(name));
  RemoveUninstallEntry(name);
}

}  // namespace setup::vorn

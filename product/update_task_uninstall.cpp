#include "product/update_task_uninstall.h"

#include "core/setup_app_repo.h"
#include "core/setup_file_helpers.h"
#include "core/setup_product_info.h"
#include "core/setup_rollback.h"
#include "core/setup_session.h"
#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_system.h"
#include "product/product_info_vorn.h"
#include "product/setup_helper.h"

namespace setup::vorn {
namespace {

// These tasks undo what they can and never stop the run for what they cannot. With a record the file is
// moved aside instead, to come back if the installation fails.
void DeleteQuietly(const String& file, TSetupRollback* rollback) {
  if (rollback) {
    rollback->MoveAside(file);
    return;
  }
  try {
    DeleteFileOrScheduleDeletion(file);
  } catch (const dux::Exception&) {
  }
}

// A Start-menu folder with its shortcuts: each file moved aside first, so that the folder comes back whole.
void RemoveMenuFolder(const String& folder, TSetupRollback* rollback) {
  if (rollback && dux::DirectoryExists(folder)) {
    std::vector<String> files;
    FindFiles(folder, String(), files);
    for (const String& file : files) rollback->MoveAside(file);
  }
  TSetupHelper::RemoveFolder(folder, false);
}

}  // namespace

void TSetupUpdateTaskRemoveShellMenu::RemoveFrom(const String& destPath, TSetupRollback* rollback) {
  for (const char16_t* name : {u"System\\vorn_menu32.dll", u"System\\vorn_menu64.dll"}) {
    const String library = destPath + name;
    if (!dux::FileExists(library)) continue;
    if (rollback) rollback->BeforeUnregisterServer(library);
    UnregisterComServer(library);
    DeleteQuietly(library, rollback);
  }
}

void TSetupUpdateTaskRemoveShellMenu::Execute(dux::TDUXStringList*) { RemoveFrom(Session().DestPath(), Rollback()); }

void TSetupUpdateTaskRemoveUninstallInfo::Execute(dux::TDUXStringList*) {
  const String& dest = Session().DestPath();
  if (dest.empty()) return;  // every folder would "begin" with it
  for (const char16_t* name : {u"VORN3", u"VORN"}) {
    String folder;
    if (!FindRegisteredProductFolder(name, folder) || !dux::StartsText(folder, dest)) continue;
    if (TSetupRollback* rollback = Rollback()) {
      for (const bool wow32 : {false, true})
        rollback->BeforeKeyChange(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(name));
    }
    RemoveUninstallEntry(name);
  }
}

void TSetupUpdateTaskRemoveShortcuts::RemoveShortcuts(StringView name, const TShortcutFolders& folders,
                                                      TSetupRollback* rollback) {
  for (const String* desktop : {&folders.Desktop, &folders.CommonDesktop}) {
    if (!desktop->empty()) DeleteQuietly(*desktop + String(name) + u".lnk", rollback);
  }
  for (const String* menu : {&folders.StartMenu, &folders.CommonPrograms, &folders.CommonStartMenu}) {
    if (!menu->empty()) RemoveMenuFolder(*menu + String(name) + u"\\", rollback);
  }
}

void TSetupUpdateTaskRemoveShortcuts::Execute(dux::TDUXStringList*) {
  const TShortcutFolders folders = GetShortcutFolders();
  RemoveShortcuts(u"VORN", folders, Rollback());
  // Generation 3 named its shortcuts "VORN3".
  if (ProductInfo().GetInstalledVersion() < kGeneration4Version) RemoveShortcuts(u"VORN3", folders, Rollback());
}

String TSetupUpdateTaskRemoveFromRegistry::ElevatorCommandLine(StringView destPath) {
  return u"\"" + String(destPath) + u"Elevator.exe\" /REG=U";
}

void TSetupUpdateTaskRemoveFromRegistry::Execute(dux::TDUXStringList*) {
  RunRegistrationProgram(ElevatorCommandLine(Session().DestPath()));
  RemoveUninstallEntry(ProductInfo().GetProductName());
}

}  // namespace setup::vorn

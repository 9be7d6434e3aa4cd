/*
 * Platform steps for non-Windows builds: each does nothing, and every shortcut folder is empty.
 */
#include "product/update_task_uninstall.h"

namespace setup::vorn {

void UnregisterComServer(const String&) {}
TShortcutFolders GetShortcutFolders() { return {}; }
void RunRegistrationProgram(const String&) {}
void RemoveUninstallEntry(const String&) {}

}  // namespace setup::vorn

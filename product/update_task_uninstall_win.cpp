/*
 * Platform steps on Windows: each forwards to the setup library's ActiveX, process or
 * app-repository helpers. Shortcut folders come from the shell's CSIDL lookup.
 */
#include <shlobj.h>
#include <windows.h>

#include "core/setup_active_x.h"
#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "dux/path.h"
#include "dux/win/os_error.h"
#include "product/update_task_uninstall.h"

namespace setup::vorn {
namespace {

String SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // A failed lookup or an empty answer falls back to the temporary folder. Shortcut removal then
  // looks there instead of receiving an empty field.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || path[0] == 0) return TempFolder();
  return dux::IncludeTrailingDelimiter(dux::win::FromW(path));
}

}  // namespace

void UnregisterComServer(const String& libraryPath) { TSetupActiveX::Unregister(libraryPath); }

TShortcutFolders GetShortcutFolders() {
  return {SpecialFolder(CSIDL_DESKTOP), SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), SpecialFolder(CSIDL_STARTMENU),
          SpecialFolder(CSIDL_COMMON_PROGRAMS), SpecialFolder(CSIDL_COMMON_STARTMENU)};
}

void RunRegistrationProgram(const String& commandLine) { RunAndWait(commandLine); }

void RemoveUninstallEntry(const String& productName) { TSetupAppRepo::Unregister(productName); }

}  // namespace setup::vorn

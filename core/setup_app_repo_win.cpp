/*
 * Writes, deletes and reads the product's uninstall entry under HKEY_LOCAL_MACHINE. Register first
 * calls Unregister, so an older entry in either view is gone before the new key is created in the
 * native view. FindInstallPath opens the same path through the native and then the 32-bit view,
 * and asks InstallPathFrom for the first candidate folder that exists.
 */
#include <windows.h>

#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace setup {
namespace {

using dux::String;
using dux::win::RegView;
using dux::win::TDUXRegistryKey;

// The folder an entry names: InstallPath, else the folders of UninstallString and DisplayIcon.
// Answers whether the last candidate taken exists.
bool InstallPathFrom(const TDUXRegistryKey& key, String& folder) {
  String value;
  key.ReadString(u"InstallPath", value);
  // A trailing delimiter is added so the folder has the same form as the FolderPart results tried
  // next.
  folder = dux::IncludeTrailingDelimiter(value);
  if (dux::DirectoryExists(folder)) return true;
  for (const char16_t* name : {u"UninstallString", u"DisplayIcon"}) {
    key.ReadString(name, value);
    folder = dux::FolderPart(value);
    if (dux::DirectoryExists(folder)) return true;
  }
  return false;
}

}  // namespace

void TSetupAppRepo::Register(const String& product_name, const String& uninstaller_path, const String& version,
                             const String& publisher, const String& home_page, uint32_t estimated_size_kib) {
  const String entry = EntryName(product_name);
  // With an empty entry name, the path would be the Uninstall key itself, so nothing is written.
  if (entry.empty()) return;
  // Clears both views first, so only one entry remains after a 32-bit install is replaced.
  Unregister(product_name);
  const TDUXRegistryKey key =
      TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, KeyPath(false) + entry,
                              KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, RegView::Native64);
  if (!key.IsOpen()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  key.WriteDWORD(u"NoModify", 1);
  key.WriteDWORD(u"NoRepair", 1);
  key.WriteString(u"DisplayIcon", uninstaller_path);
  key.WriteString(u"DisplayName", product_name);
  key.WriteString(u"DisplayVersion", version);
  // Uses the local date, so the registration day matches the user's clock.
  key.WriteString(u"InstallDate", InstallDate(now.wYear, now.wMonth, now.wDay));
  key.WriteString(u"InstallPath", dux::FolderPart(uninstaller_path));
  key.WriteString(u"Publisher", publisher);
  // Quoted: the system runs this command line, and an unquoted path with blanks ("C:\Program Files\...")
  // would first try C:\Program.exe.
  key.WriteString(u"UninstallString", u"\"" + uninstaller_path + u"\"");
  key.WriteString(u"URLInfoAbout", home_page);
  // Carries the same folder as InstallPath, under the name other tools read.
  key.WriteString(u"InstallLocation", dux::FolderPart(uninstaller_path));
  key.WriteDWORD(u"EstimatedSize", estimated_size_kib);
  key.WriteString(u"QuietUninstallString", u"\"" + uninstaller_path + u"\" /AUTO /SILENT");
}

void TSetupAppRepo::Unregister(const String& product_name) {
  const String entry = EntryName(product_name);
  if (entry.empty()) return;
  TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, KeyPath(false) + entry, RegView::Native64);
  // The second path names Wow6432Node explicitly, so it reaches the 32-bit entry while the native
  // view stays open.
  TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, KeyPath(true) + entry, RegView::Native64);
}

bool TSetupAppRepo::FindInstallPath(const String& product_name, String& folder) {
  // Clearing first means an empty entry name leaves `folder` empty.
  folder.clear();
  const String entry = EntryName(product_name);
  if (entry.empty()) return false;
  // The path is the same for both views; the view chooses which copy the system opens. A key that
  // is missing or unreadable in the native view still lets the 32-bit one be tried.
  for (const RegView view : {RegView::Native64, RegView::Wow32}) {
    const TDUXRegistryKey key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, KeyPath(false) + entry, KEY_READ, view);
    if (key.IsOpen() && InstallPathFrom(key, folder)) return true;
  }
  return false;
}

}  // namespace setup

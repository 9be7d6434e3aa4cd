/*
 * Windows enumeration of user profiles. It reports the current user from the shell's folders, then
 * walks the HKLM profile list: it expands each image path, reads AppData from the user's hive or
 * the default one, and puts in the profile folder. Any failing step skips that profile without
 * raising.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include "core/setup_users.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace setup {
namespace {

using dux::String;
using dux::win::TDUXRegistryKey;
using dux::win::W;

constexpr char16_t kProfileList[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char16_t kUserShellFolders[] =
    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

String ShellFolder(int csidl) {
  wchar_t path[MAX_PATH + 1] = {};
  // A failure gives an empty string, which ProfileUserName turns into an empty name.
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return dux::win::FromW(path);
}

// Environment variables expanded; false when the system cannot.
bool ExpandEnvironment(const String& text, String& result) {
  std::wstring buffer(65536, L'\0');
  const DWORD length = ExpandEnvironmentStringsW(W(text), buffer.data(), DWORD(buffer.size()));
  // The API returns the needed size including the terminating null. Zero means failure and a
  // larger size means the buffer was too small, so length - 1 drops the null.
  if (length == 0 || length > buffer.size()) return false;
  result = dux::win::FromW(buffer.data(), length - 1);
  return true;
}

// The user's own shell folders when the hive is loaded, else the default user's.
bool ReadAppData(const String& profile_key, String& app_data) {
  TDUXRegistryKey key = TDUXRegistryKey::Open(HKEY_USERS, profile_key + kUserShellFolders, KEY_READ);
  // A user whose hive is not loaded has no key under HKEY_USERS named after the profile key, so
  // .DEFAULT stands in.
  if (!key.IsOpen()) key = TDUXRegistryKey::Open(HKEY_USERS, String(u".DEFAULT") + kUserShellFolders, KEY_READ);
  return key.IsOpen() && key.ReadString(u"AppData", app_data);
}

void ReportCurrentUser(const TSetupUserProc& proc) {
  String app_data = ShellFolder(CSIDL_APPDATA);
  if (!app_data.empty() && app_data.back() != u'\\') app_data += u'\\';
  proc(ProfileUserName(ShellFolder(CSIDL_PROFILE)), app_data);
}

void ReportProfile(const String& key_name, const TSetupUserProc& proc) {
  if (IsBackupProfileKey(key_name)) return;
  String image_path, profile_folder, app_data;
  // kProfileList ends with a backslash, so appending the key name forms the subkey path.
  const TDUXRegistryKey profile = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kProfileList + key_name, KEY_READ);
  if (!profile.IsOpen() || !profile.ReadString(u"ProfileImagePath", image_path)) return;
  if (!ExpandEnvironment(image_path, profile_folder) || !dux::DirectoryExists(profile_folder)) return;
  if (!ReadAppData(key_name, app_data)) return;
  const String path = ReplaceUserProfile(app_data, profile_folder);
  // An AppData value that comes out empty reports nothing.
  if (!path.empty()) proc(ProfileUserName(profile_folder), path);
}

}  // namespace

void TSetupUsers::PopulateFromSystem(const TSetupUserProc& proc) {
  ReportCurrentUser(proc);
  const TDUXRegistryKey list = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, kProfileList, KEY_READ);
  if (!list.IsOpen()) return;
  for (const String& name : list.SubKeyNames()) ReportProfile(name, proc);
}

}  // namespace setup

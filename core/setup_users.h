// TSetupUsers: the user profiles of the machine, each as a user name and that user's roaming
// application-data folder. The current user comes first (path with a trailing backslash), then every
// profile of HKLM "...\Windows NT\CurrentVersion\ProfileList" in registry order (".bak" keys and
// profiles whose folder is gone skipped), its "AppData" read from the user's loaded hive under
// HKEY_USERS or else from ".DEFAULT", "%USERPROFILE%" replaced by the profile folder (paths as the
// registry ends them). The current user is thus normally reported twice. Failures skip the profile
// silently; an exception of the procedure ends the enumeration and passes on.
#pragma once

#include <functional>

#include "dux/text.h"

namespace setup {

using TSetupUserProc = std::function<void(const dux::String& user_name, const dux::String& app_data)>;

class TSetupUsers {
 public:
  TSetupUsers() = delete;

  // The machine's list; the session's code walks the users through ISetupSession::System() instead,
  // where tests put their own.
  static void Populate(const TSetupUserProc& proc);

  // The machine's list as described above (Windows build; natively the current user only).
  static void PopulateFromSystem(const TSetupUserProc& proc);
};

// --- Portable rules ---

// The last component of a profile folder, trailing backslashes (and slashes) ignored.
dux::String ProfileUserName(dux::StringView profile_folder);
// Every "%USERPROFILE%" (any case) replaced by `profile_folder`; other variables stay.
dux::String ReplaceUserProfile(dux::StringView app_data, dux::StringView profile_folder);
// A profile list key that Windows keeps as a backup of a damaged profile (extension ".bak", any case).
bool IsBackupProfileKey(dux::StringView key_name);

}  // namespace setup

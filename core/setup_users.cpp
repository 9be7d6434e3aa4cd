/*
 * Portable string rules for user profiles: a user name from a profile folder, the profile folder
 * put into an AppData path, and backup keys spotted. Populate forwards to the platform's
 * PopulateFromSystem.
 */
#include "core/setup_users.h"

#include "dux/case_map.h"

namespace setup {
namespace {

using dux::String;
using dux::StringView;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

void TSetupUsers::Populate(const TSetupUserProc& proc) { PopulateFromSystem(proc); }

String ProfileUserName(StringView profile_folder) {
  size_t end = profile_folder.size();
  while (end > 0 && IsSeparator(profile_folder[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && !IsSeparator(profile_folder[begin - 1])) --begin;
  return String(profile_folder.substr(begin, end - begin));
}

String ReplaceUserProfile(StringView app_data, StringView profile_folder) {
  static constexpr StringView kToken = u"%USERPROFILE%";
  String result;
  size_t i = 0;
  while (i < app_data.size()) {
    // The size check keeps substr in range. The match ignores case, and the scan resumes after the
    // token, so the inserted folder is never rescanned.
    if (app_data.size() - i >= kToken.size() && dux::SameText(app_data.substr(i, kToken.size()), kToken)) {
      result += profile_folder;
      i += kToken.size();
    } else {
      result += app_data[i++];
    }
  }
  return result;
}

bool IsBackupProfileKey(StringView key_name) {
  static constexpr StringView kExtension = u".bak";
  return key_name.size() >= kExtension.size() &&
         dux::SameText(key_name.substr(key_name.size() - kExtension.size()), kExtension);
}

}  // namespace setup

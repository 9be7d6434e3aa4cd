#include "product/setup_profile_info.h"

#include "core/setup_system.h"
#include "core/setup_users.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "product/setup_profile_helper.h"

namespace setup::vorn {

void TSetupProfileInfoList::AddProfile(ISetupSession& session, const String& userName, const String& base) {
  auto profile = std::make_unique<TSetupProfileInfo>();
  profile->UserName = userName;
  profile->NewPath = TSetupProfileHelper::GetNewProfilePath(session, base);
  profile->OldPath = TSetupProfileHelper::GetInstalledProfilePath(session, base);
  if (!dux::DirectoryExists(profile->OldPath)) return;
  // The user enumeration reports the current user twice (from the shell with a trailing backslash, from
  // the profile list without one): one folder is one profile, or it would be backed up and migrated twice.
  for (const auto& item : items_) {
    if (dux::SameText(item->OldPath, profile->OldPath)) return;
  }
  items_.push_back(std::move(profile));
}

void TSetupProfileInfoList::Populate(ISetupSession& session) {
  if (session.HasOption(soPortable)) {
    AddProfile(session, u"SingleUser", String());
    return;
  }
  session.System().PopulateUsers(
      [this, &session](const String& userName, const String& appData) { AddProfile(session, userName, appData); });
}

}  // namespace setup::vorn

#include "product/setup_profile_info.h"

#include "core/setup.h"
#include "core/setup_users.h"
#include "dux/file_system.h"
#include "product/setup_profile_helper.h"

namespace setup::vorn {

void TSetupProfileInfoList::AddProfile(const String& userName, const String& base) {
  auto profile = std::make_unique<TSetupProfileInfo>();
  profile->UserName = userName;
  profile->NewPath = TSetupProfileHelper::GetNewProfilePath(base);
  profile->OldPath = TSetupProfileHelper::GetInstalledProfilePath(base);
  if (dux::DirectoryExists(profile->OldPath)) items_.push_back(std::move(profile));
}

void TSetupProfileInfoList::Populate() {
  if (SetupInstance().HasOption(soPortable)) {
    AddProfile(u"SingleUser", String());
    return;
  }
  TSetupUsers::Populate([this](const String& userName, const String& appData) { AddProfile(userName, appData); });
}

}  // namespace setup::vorn

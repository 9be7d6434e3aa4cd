// The user profiles that an installation carries over: for each user, the profile folder of the
// installed version and the one of the version being installed.
#pragma once

#include <memory>
#include <vector>

#include "core/setup_session.h"
#include "dux/text.h"

namespace setup::vorn {

using dux::String;
using dux::StringView;

class TSetupProfileInfo {
 public:
  String UserName;  // "SingleUser" for the portable installation
  String NewPath;   // the profile folder for the version being installed
  String OldPath;   // the profile folder of the installed version
};

// Owns its profiles, in the order Populate adds them.
class TSetupProfileInfoList {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  TSetupProfileInfo& Items(int32_t index) const { return *items_.at(size_t(index)); }

  // With soPortable: one profile "SingleUser" in the program folder. Otherwise one per user that the
  // user enumeration reports, in its order. A profile is added only when its old folder exists and no
  // earlier profile has that folder (ignoring case).
  void Populate(ISetupSession& session);

 private:
  void AddProfile(ISetupSession& session, const String& userName, const String& base);

  std::vector<std::unique_ptr<TSetupProfileInfo>> items_;
};

}  // namespace setup::vorn

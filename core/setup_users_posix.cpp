#include <cstdlib>

#include "core/setup_users.h"

namespace setup {

// No profile list natively: the current user alone, with the folder where programs keep settings.
void TSetupUsers::PopulateFromSystem(const TSetupUserProc& proc) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  dux::String app_data = config && *config ? dux::FromUtf8(config) : dux::FromUtf8(home) + u"/.config";
  if (app_data.back() != u'/') app_data += u'/';
  proc(ProfileUserName(dux::FromUtf8(home)), app_data);
}

}  // namespace setup

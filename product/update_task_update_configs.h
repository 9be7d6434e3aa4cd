// TSetupUpdateTaskUpdateConfigs: carries one user's profile over to the version being installed - copies
// a profile folder that moved (generation 3 to 4), keeps the new profile folder off the deletion list,
// renames the files whose names changed and lists the ones that became obsolete, version by version.
#pragma once

#include <cstdint>

#include "dux/text.h"
#include "product/update_task.h"

namespace setup::vorn {

using dux::String;
using dux::StringView;

class TSetupProfileInfo;

// The two skin files of the program folder's "Skins\" that versions below 4500 shipped and later ones
// replaced.
inline constexpr const char16_t* kObsoleteSkinFiles[] = {u"Skins\\Classic.vskin", u"Skins\\Compact.vskin"};

class TSetupUpdateTaskUpdateConfigs : public TSetupUpdateTask {
 public:
  // `profile` is the preparation's and outlives the task.
  TSetupUpdateTaskUpdateConfigs(ISetupSession& session, const TSetupProfileInfo& profile)
      : TSetupUpdateTask(session), Profile(profile) {}

  // Migrate over the session's program folder and installed version; without a list the additions go
  // nowhere.
  void Execute(dux::TDUXStringList* list) override;

  // The steps for a program folder (with trailing delimiter) and the version it holds. A rename that
  // fails raises EOSError naming both files; a failed copy raises EInstallerInstallError. Both stop the
  // preparation before anything is deleted.
  // Every copy and rename goes through `changes` (with a record, noted first to be undone on a failure).
  static void Migrate(const TSetupProfileInfo& profile, const String& destPath, int32_t installedVersion,
                      dux::TDUXStringList& list, TSetupChanges& changes);

  const TSetupProfileInfo& Profile;
};

}  // namespace setup::vorn

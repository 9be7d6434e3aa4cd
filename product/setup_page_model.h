// What the destination-and-mode page shows and what its inputs do to the session: the destination typed
// or browsed, update and backup of an installed copy, installed or portable mode. Portable, so that native
// tests walk its cases as tables; the page's window only mirrors it.
#pragma once

#include <vector>

#include "core/setup.h"
#include "dux/text.h"

namespace setup::vorn {

struct TSetupPageView {
  bool UpdateVisible = false;
  bool UpdateChecked = false;
  bool BackupVisible = false;
  bool BackupChecked = false;
  bool ModeEnabled = true;  // both radios: an update keeps the mode of the installed copy
  bool Portable = false;
  // "PageSetup" keys, "W1" before "W3" before "W4" (users other than the administrators may change the
  // existing destination)
  std::vector<dux::String> Warnings;
  // Why the destination cannot be installed into ("PageSetup" key, core/setup_destination.h); shown instead
  // of the warnings, which speak of an installation that cannot happen there.
  dux::String Refusal;
  bool NextEnabled = true;  // off without a destination or with a refused one
};

// The page's controls for the session as it is now.
TSetupPageView SetupPageView(TSetup& setup);

// The destination for a folder picked in the browser: the folder itself when its last name is the product
// name (any case), else the product name below it.
dux::String BrowsedDestination(dux::StringView folder, dux::StringView productName);

// A typed or browsed path; an equal path changes nothing (the session would re-read the installed copy).
// True when the destination or its refusal changed.
bool ApplyDestPath(TSetup& setup, dux::StringView path);
// The update and backup boxes as the user left them.
void ApplyUpdateOptions(TSetup& setup, bool update, bool backup);
// The mode radios: portable moves a destination out of Program Files to the portable folder, and the
// installed mode brings the untouched portable folder back to the default destination.
void ApplyMode(TSetup& setup, bool portable);

// The integration page is offered to installed, fresh copies only.
bool IntegrationPageActive(const ISetupSession& session);

}  // namespace setup::vorn

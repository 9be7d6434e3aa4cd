// The closed set of places a run of ours changes. The door (core/setup_changes.h) lets the worker touch
// nothing else, and a rollback record (core/setup_rollback_check.h) is carried out only when every line
// stays inside them: one list, so that what a run may write and what its record may name never drift apart.
#pragma once

#include <vector>

#include "dux/text.h"

namespace setup {

struct TChangePlaces {
  dux::String Dest;                   // the program folder, with its trailing delimiter
  std::vector<dux::String> Folders;   // every file below may be changed (the program folder, the profiles)
  std::vector<dux::String> Files;     // single files (the shortcuts, the decoder in the system folder)
  std::vector<dux::String> Keys;      // registry keys below HKEY_LOCAL_MACHINE, each with its subkeys
  std::vector<dux::String> Commands;  // command lines that a record of an earlier version may run
};

// The program folder and the uninstall entries of `productName` in both registry views: what every run
// changes.
TChangePlaces BasicChangePlaces(dux::StringView dest, dux::StringView productName);

// Whether `key` is one of `keys` or lies below one, ignoring case.
bool IsKeyOfPlaces(dux::StringView key, const std::vector<dux::String>& keys);

}  // namespace setup

// Where an install script may put a product file. The script travels inside the setup package, so it is
// outside input: a target is accepted only as a file inside the destination folder, in a form Windows can
// create without surprises.
#pragma once

#include "dux/text.h"

namespace setup {

// The longest path the program writes (MAX_PATH less the terminating null): longer ones would fail half-way
// through an installation.
inline constexpr size_t kMaxTargetPath = 259;

// Empty when `target` (an expanded, cleaned path) is a file inside `dest` (ending with a backslash), else
// why not: outside the folder, the folder itself or a folder name, a device name such as "CON" or "LPT1"
// in any component (with or without an extension), longer than kMaxTargetPath.
dux::String InstallTargetProblem(dux::StringView target, dux::StringView dest);

// True for the names Windows reserves for devices, compared ignoring case; an extension does not help
// ("nul.txt" is NUL), trailing blanks and dots neither.
bool IsDeviceName(dux::StringView component);

}  // namespace setup

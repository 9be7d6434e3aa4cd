// Where an entry of a package lands when vornpack extracts it. Entry names are Windows paths relative to
// the package root; a name that could land outside the output folder is refused.
#pragma once

#include <filesystem>
#include <optional>

#include "dux/text.h"

namespace vornpack {

// The relative path for an entry name: backslashes (and slashes) separate folders. Nothing for a name
// that is empty, absolute, carries a drive or any other ':' (Windows streams), a NUL, an empty component
// or a component of only dots and blanks ("..", and ". ." which Windows reads as "..").
std::optional<std::filesystem::path> EntryRelativePath(dux::StringView name);

// The entry name for a file below a folder: its relative path joined with backslashes.
dux::String EntryNameOf(const std::filesystem::path& relative);

}  // namespace vornpack

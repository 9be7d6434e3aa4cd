// A deterministic sample payload that looks like a media player's install folder: programs and plug-ins
// (code-like, about 2:1), skins and sample media (incompressible), language and help files (text).
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// Writes the folder tree below `dir` and returns its total size in bytes; the same bytes every time.
int64_t WritePayload(const std::filesystem::path& dir, int64_t targetBytes);

// The installer benchmark's product folder (473 files; the build's VORN.exe and Elevator.exe make 475);
// returns its size in bytes.
int64_t WriteInstallPayload(const std::filesystem::path& dir);

}  // namespace bench

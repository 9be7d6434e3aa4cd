// A deterministic sample payload that looks like a media player's install folder: programs and plug-ins
// (code-like, about 2:1), skins and sample media (incompressible), language and help files (text).
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// Writes the folder tree below `dir` and returns its total size in bytes; the same bytes every time.
int64_t WritePayload(const std::filesystem::path& dir, int64_t targetBytes);

}  // namespace bench

#include "core/setup_destination.h"

namespace setup {

// No Windows folders here: natively the text alone decides.
std::optional<TResolvedPath> SystemResolvePath(const dux::String&) { return std::nullopt; }

TDestinationFolders SystemDestinationFolders() { return {}; }

}  // namespace setup

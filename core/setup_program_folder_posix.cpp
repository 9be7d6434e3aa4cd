#include "core/setup_program_folder.h"
#include "dux/file_system.h"

namespace setup {

// No access lists here: the folder alone.
bool SystemCreateFolder(const dux::String& folder, dux::StringView) { return dux::ForceDirectories(folder); }

std::optional<TFolderAccessList> ReadFolderAccessList(const dux::String&) { return std::nullopt; }

bool SystemFolderOpenToNonAdministrators(const dux::String&) { return false; }

}  // namespace setup

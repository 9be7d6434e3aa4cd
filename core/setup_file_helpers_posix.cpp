#include <filesystem>
#include <system_error>

#include "core/setup_file_helpers.h"
#include "dux/file_system.h"

namespace setup {

// Nothing is deleted at a restart natively; the helpers only have to behave alike otherwise.
void ScheduleDeletionAtRestart(const String&) {}

void DeleteFileOrScheduleDeletion(const String& file_name) {
  if (dux::FileExists(file_name)) dux::RemoveFile(file_name);
}

FolderEntries ListFolder(const String& folder) {
  namespace fs = std::filesystem;
  FolderEntries entries;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(dux::ToUtf8(folder)), error), end; !error && it != end; it.increment(error)) {
    // Links are not followed: a link to a parent folder would never end, and deleting through a link
    // would reach files outside the folder searched.
    if (it->is_symlink(error)) continue;
    const String name = dux::FromUtf8(it->path().filename().string());
    if (it->is_directory(error))
      entries.folders.push_back(name);
    else if (it->is_regular_file(error))
      entries.files.push_back(name);
  }
  return entries;
}

}  // namespace setup

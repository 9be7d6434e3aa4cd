#include <cerrno>
#include <cstdio>

#include "core/setup_file_helpers.h"
#include "dux/file_system.h"

namespace setup {

// Nothing is deleted at a restart natively; the helpers only have to behave alike otherwise.
void ScheduleDeletionAtRestart(const String&) {}

String DeleteFileOrScheduleDeletion(const String& file_name) {
  if (dux::FileExists(file_name)) dux::RemoveFile(file_name);
  return {};
}

bool RenameFile(const String& from, const String& to) {
  // rename() would replace an existing target, which the Windows twin never does.
  if (dux::FileExists(to) || dux::DirectoryExists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(dux::ToUtf8(from).c_str(), dux::ToUtf8(to).c_str()) == 0;
}

FolderEntries ListFolder(const String& folder) {
  FolderEntries entries;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder)) {
    // Links are not followed: a link to a parent folder would never end, and deleting through a link
    // would reach files outside the folder searched.
    if (item.Link || item.Special) continue;
    (item.Folder ? entries.folders : entries.files).push_back(item.Name);
  }
  return entries;
}

}  // namespace setup

#include <windows.h>

#include "core/setup_file_helpers.h"
#include "core/setup_process.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"

namespace setup {

using dux::win::W;

void ScheduleDeletionAtRestart(const String& file_name) {
  MoveFileExW(W(dux::SystemPath(file_name)), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

String DeleteFileOrScheduleDeletion(const String& file_name) {
  if (!dux::FileExists(file_name)) return {};
  dux::ClearFileAttributes(file_name);
  if (dux::RemoveFile(file_name)) return {};
  // A file in use (a loaded program, for one) cannot be deleted but can usually be renamed: move it
  // out of the way and let the next restart delete it.
  wchar_t temp_name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(W(TempFolder()), L"delete", 0, temp_name) == 0) dux::win::RaiseLastOSError();
  const String target = dux::win::FromW(temp_name);
  if (dux::FileExists(target)) dux::RemoveFile(target);
  if (MoveFileW(W(dux::SystemPath(file_name)), W(dux::SystemPath(target)))) ScheduleDeletionAtRestart(target);
  return target;
}

bool RenameFile(const String& from, const String& to) {
  return MoveFileW(W(dux::SystemPath(from)), W(dux::SystemPath(to))) != 0;
}

FolderEntries ListFolder(const String& folder) {
  FolderEntries entries;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder)) {
    // Reparse points (junctions, symbolic links to folders or files) are not followed: one pointing to a
    // parent would never end, and deleting or moving through one would reach files outside the folder.
    if (item.Link) continue;
    (item.Folder ? entries.folders : entries.files).push_back(item.Name);
  }
  return entries;
}

}  // namespace setup

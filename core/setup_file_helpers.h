// File helpers of the engine: deletion that falls back to the next restart, and the recursive file
// search. Both builds have them (natively a restart deletes nothing), so portable code can use them.
#pragma once

#include <functional>
#include <vector>

#include "dux/file_system.h"
#include "dux/text.h"

namespace setup {

using dux::String;
using dux::StringView;

// Marks a file (or an empty folder) for deletion at the next restart. Failures are ignored.
void ScheduleDeletionAtRestart(const String& file_name);

// Deletes an existing file (not a folder), clearing its attributes first. When that fails (the file is
// in use) the file is renamed to a new "del*.tmp" name in the temporary folder and that name is marked
// for deletion at the next restart. Failures of the deletion and the rename are not reported; raises
// EOSError only when no temporary name can be had. Returns the temporary name it chose (empty when the
// file was deleted or did not exist): the file is there when the rename succeeded, and nothing is when
// it failed.
String DeleteFileOrScheduleDeletion(const String& file_name);

// Renames a file without replacing one at the target; false when that fails (the target exists, the
// source is in use), with the system's last error telling why.
bool RenameFile(const String& from, const String& to);
// Raises EOSError for the thread's last error code, with the system's message and then `extra` on a line
// of its own when given.
[[noreturn]] void RaiseLastSystemError(StringView extra = {});

// The filter of FindFiles: skips every folder, with everything below it, whose path with a trailing
// backslash begins with the prefix (ignoring case). An empty prefix skips nothing.
class TFileSearchHelper {
 public:
  explicit TFileSearchHelper(String exclude_prefix) : exclude_prefix_(std::move(exclude_prefix)) {}
  bool Skips(StringView folder) const;
  const String& ExcludePrefix() const { return exclude_prefix_; }

 private:
  String exclude_prefix_;
};

// What one folder holds: the names of its files and of its subfolders ("." and ".." left out).
struct FolderEntries {
  std::vector<String> files;
  std::vector<String> folders;
};
using FolderLister = std::function<FolderEntries(const String& folder)>;

// Appends the full path of every file below `folder`, depth first: a folder's own files, then each of
// its subfolders, both sorted by name ignoring case. Links (symbolic links, junctions) are neither listed
// nor walked. Folders that the filter skips are left out with
// everything below them; `folder` itself is tested too. Unreadable folders count as empty.
void FindFiles(const String& folder, const String& exclude_prefix, std::vector<String>& list);
// The same walk over any lister (the file system's in FindFiles; a table in tests).
void FindFilesWith(const FolderLister& lister, const String& folder, const TFileSearchHelper& filter,
                   std::vector<String>& list);

// The system's lister: FindFirstFileW on Windows, the directory API natively.
FolderEntries ListFolder(const String& folder);

// The backup's walk, which keeps the file system's own order: a folder's files as the system lists them,
// then its subfolders in logical order (dux/logical_compare.h), each the same way. Entries with the system
// attribute, links (to files or folders) and special files are left out; folders that the filter skips too.
using FolderItemLister = std::function<std::vector<dux::TFolderItem>(const String& folder)>;
void FindBackupFiles(const String& folder, const String& exclude_prefix, std::vector<String>& list);
void FindBackupFilesWith(const FolderItemLister& lister, const String& folder, const TFileSearchHelper& filter,
                         std::vector<String>& list);

}  // namespace setup

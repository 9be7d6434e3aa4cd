// TSetupFileList: files of a folder tree with the names under which an archive stores them (the backup
// of an earlier installation collects its files with it).
#pragma once

#include <cstdint>
#include <vector>

#include "dux/text.h"

namespace setup {

struct TSetupFileListItem {
  dux::String ArchiveName;  // relative path inside the archive
  dux::String FileName;     // full path on disk
};

class TSetupFileList {
 public:
  void Add(const dux::String& file_name, const dux::String& archive_name);
  // Adds every file below `folder` in FindFiles' order (folders whose path begins with `exclude_prefix`
  // skipped, see TFileSearchHelper), each named `archive_prefix` + its path after `folder`.
  void AddFolder(const dux::String& folder, const dux::String& exclude_prefix, const dux::String& archive_prefix);
  // The same in the backup's order (FindBackupFiles): files as the file system lists them, subfolders in
  // logical order, no system entries.
  void AddBackupFolder(const dux::String& folder, const dux::String& exclude_prefix, const dux::String& archive_prefix);
  // Removes every item whose file-name part equals `name` ignoring case.
  void RemoveByName(dux::StringView name);

  int32_t Count() const { return int32_t(items_.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  const TSetupFileListItem& Items(int32_t index) const;

 private:
  void AddFound(const dux::String& folder, const std::vector<dux::String>& files, const dux::String& archive_prefix);

  std::vector<TSetupFileListItem> items_;
};

}  // namespace setup

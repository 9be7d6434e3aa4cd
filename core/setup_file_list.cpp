/*
 * Collects files with the names an archive stores them under. AddFolder and AddBackupFolder run
 * the two folder walks of setup_file_helpers and hand the full paths to AddFound, which derives
 * each archive name and appends the pair through Add. Items keep the order they were added in;
 * RemoveByName deletes in place, and Items checks its index.
 */
#include "core/setup_file_list.h"

#include "core/setup_file_helpers.h"
#include "core/setup_process.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"
#include "dux/string_list.h"

namespace setup {

using dux::String;

void TSetupFileList::Add(const String& file_name, const String& archive_name) {
  items_.push_back(TSetupFileListItem{archive_name, file_name});
}

void TSetupFileList::AddFound(const String& folder, const std::vector<String>& files, const String& archive_prefix) {
  // Every path found starts with the folder and its trailing delimiter; the archive name is the rest.
  const size_t skip = dux::IncludeTrailingDelimiter(folder).size();
  // Example: folder "C:\\P" gives skip 5, so "C:\\P\\sub\\z" with prefix "A\\" is stored as
  // "A\\sub\\z"; the count is the same whether or not the folder already ends with its delimiter.
  for (const String& file : files) Add(file, archive_prefix + file.substr(skip));
}

void TSetupFileList::AddFolder(const String& folder, const String& exclude_prefix, const String& archive_prefix) {
  std::vector<String> files;
  FindFiles(folder, exclude_prefix, files);
  AddFound(folder, files, archive_prefix);
}

void TSetupFileList::AddBackupFolder(const String& folder, const String& exclude_prefix, const String& archive_prefix) {
  std::vector<String> files;
  FindBackupFiles(folder, exclude_prefix, files);
  AddFound(folder, files, archive_prefix);
}

void TSetupFileList::RemoveByName(dux::StringView name) {
  // Runs backwards so that an erase never shifts an index still to be visited; an empty list runs
  // no pass at all.
  for (size_t i = items_.size(); i-- > 0;) {
    if (dux::SameText(dux::FileNamePart(items_[i].FileName), name)) items_.erase(items_.begin() + ptrdiff_t(i));
  }
}

const TSetupFileListItem& TSetupFileList::Items(int32_t index) const {
  // The index is tested for being negative before the cast to size_t, which would turn -1 into a
  // huge value.
  if (index < 0 || size_t(index) >= items_.size())
    throw dux::EListError(dux::Format(u"List index out of bounds (%d)", {index}));
  return items_[size_t(index)];
}

}  // namespace setup

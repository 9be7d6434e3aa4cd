/*
 * Lists every file under a folder, depth first, with each folder's own files before those of its
 * subfolders, and names sorted so the order does not depend on the lister. A non-empty exclude
 * prefix cuts off the subtree it names. The backup walk also drops system, special and link items;
 * it keeps files in the lister's order and sorts only folders. Listers are passed in, so the walks
 * run over any source of folder entries. RaiseLastSystemError turns the last system error into an
 * EOSError.
 */
#include "core/setup_file_helpers.h"

#include <algorithm>

#include "dux/case_map.h"
#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/logical_compare.h"
#include "dux/path.h"

namespace setup {
namespace {

void SortNames(std::vector<String>& names) {
  // The sort is stable, so names CompareText ranks equal keep the lister's order.
  std::stable_sort(names.begin(), names.end(),
                   [](const String& a, const String& b) { return dux::CompareText(a, b) < 0; });
}

}  // namespace

void RaiseLastSystemError(StringView extra) {
  // The code is read before anything else runs, since later calls may change the last error.
  const uint32_t code = dux::LastErrorCode();
  String message = dux::SysErrorMessage(code);
  if (!extra.empty()) message += u"\r\n" + String(extra);
  throw dux::EOSError(code, std::move(message));
}

bool TFileSearchHelper::Skips(StringView folder) const {
  if (exclude_prefix_.empty()) return false;
  // The folder gets a trailing delimiter first. With prefix "C:\\X\\Bak\\", folder "C:\\X\\Bak" is
  // skipped but "C:\\X\\Baker" is not.
  return dux::StartsText(dux::IncludeTrailingDelimiter(folder), exclude_prefix_);
}

void FindFilesWith(const FolderLister& lister, const String& folder, const TFileSearchHelper& filter,
                   std::vector<String>& list) {
  const String base = dux::IncludeTrailingDelimiter(folder);
  if (filter.Skips(base)) return;
  FolderEntries entries = lister(base);
  SortNames(entries.files);
  SortNames(entries.folders);
  for (const String& name : entries.files) list.push_back(base + name);
  for (const String& name : entries.folders) FindFilesWith(lister, base + name, filter, list);
}

void FindFiles(const String& folder, const String& exclude_prefix, std::vector<String>& list) {
  FindFilesWith(ListFolder, folder, TFileSearchHelper(exclude_prefix), list);
}

void FindBackupFilesWith(const FolderItemLister& lister, const String& folder, const TFileSearchHelper& filter,
                         std::vector<String>& list) {
  const String base = dux::IncludeTrailingDelimiter(folder);
  if (filter.Skips(base)) return;
  std::vector<String> folders;
  for (const dux::TFolderItem& item : lister(base)) {
    // A link is neither walked nor read: what it points to is not the folder's (reading a linked file
    // into the archive and then moving the link aside would reach the file it names).
    if (item.System || item.Special || item.Link) continue;
    if (!item.Folder) {
      list.push_back(base + item.Name);
    } else {
      folders.push_back(item.Name);
    }
  }
  std::stable_sort(folders.begin(), folders.end(),
                   [](const String& a, const String& b) { return dux::CompareLogical(a, b) < 0; });
  // Files were appended above in the lister's order; only folders are sorted before they are
  // walked.
  for (const String& name : folders) FindBackupFilesWith(lister, base + name, filter, list);
}

void FindBackupFiles(const String& folder, const String& exclude_prefix, std::vector<String>& list) {
  FindBackupFilesWith(dux::ReadFolderItems, folder, TFileSearchHelper(exclude_prefix), list);
}

}  // namespace setup

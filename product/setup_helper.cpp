/*
 * Carries out the product's folder operations and the progress arithmetic. CopyFolder walks the
 * source with the recursive CopyTree, sending every folder it creates and file it writes through
 * `changes`, and raises on the first failure. RemoveFolder recurses over the same folder listing
 * but deletes, leaving system entries alone and treating links to folders as links. ExcludePaths
 * edits a string list in place, and MulDiv is plain 64-bit arithmetic.
 */
#include "product/setup_helper.h"

#include "core/setup_changes.h"
#include "core/setup_errors.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"

namespace setup::vorn {
namespace {

// `stop` is the target's own folder: when the target lies inside the source, the copy must not walk
// into what it has just written.
bool CopyTree(const String& source, const String& target, const String& stop, TSetupChanges& changes) {
  // The target is created before its contents, so an empty source folder still gives an empty
  // target. Any failure returns false at once; files already copied stay.
  if (!changes.CreateFolder(target)) return false;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(source)) {
    if (item.System || item.Link) continue;
    const String from = source + item.Name;
    const String to = target + item.Name;
    if (item.Folder) {
      const String from_folder = dux::IncludeTrailingDelimiter(from);
      // With source "p\" and target "p\inner\", the walk skips "p\inner\" and never copies what it
      // has just written.
      if (dux::SameText(from_folder, stop)) continue;
      if (!CopyTree(from_folder, dux::IncludeTrailingDelimiter(to), stop, changes)) return false;
    } else {
      // Lets `changes` note the file before it is replaced.
      changes.BeforeWrite(to);
      if (!dux::CopyFileReplacing(from, to)) return false;
    }
  }
  return true;
}

}  // namespace

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  // The 64-bit product cannot overflow for any int32 inputs.
  const int64_t product = int64_t(value) * numerator;
  const int64_t divisor = denominator < 0 ? -int64_t(denominator) : int64_t(denominator);
  // Adding half the divisor to the magnitude rounds half away from zero: 100*1/8 gives (100+4)/8 =
  // 13, and -100*1/3 gives (100+1)/3 = 33, then -33 because the signs differ.
  const int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  return int32_t((product < 0) != (denominator < 0) ? -magnitude : magnitude);
}

void TSetupHelper::CopyFolder(const String& source, const String& target, bool deleteSource, TSetupChanges& changes) {
  // Checked before anything is written, so copying a folder onto itself deletes nothing, even with
  // `deleteSource`.
  if (dux::SameText(source, target)) return;
  const String from = dux::IncludeTrailingDelimiter(source);
  const String to = dux::IncludeTrailingDelimiter(target);
  // The target doubles as the stop folder for the case where it lies inside the source.
  if (!CopyTree(from, to, to, changes)) {
    throw EInstallerInstallError(dux::Format(u"Cannot copy \"%s\" to \"%s\"", {source, target}));
  }
  // Reached only after the whole copy succeeded; a raised error leaves the source untouched.
  if (deleteSource) changes.RemoveFolder(source, false);
}

void TSetupHelper::ExcludePaths(dux::TDUXStringList& list, StringView prefix) {
  // Walking backwards keeps the indexes of lines not yet visited valid after each Delete.
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    if (dux::StartsText(list.Strings(i), prefix)) list.Delete(i);
  }
}

bool TSetupHelper::RemoveFolder(const String& path, bool onlyIfEmpty) {
  // A linked folder's contents belong elsewhere: only the link goes.
  if (onlyIfEmpty || dux::IsLink(path)) return dux::RemoveEmptyFolder(path);
  const String base = dux::IncludeTrailingDelimiter(path);
  for (const dux::TFolderItem& item : dux::ReadFolderItems(base)) {
    if (item.System) continue;
    const String full = base + item.Name;
    bool removed;
    if (item.Link && item.Folder) {
      removed = dux::RemoveEmptyFolder(full);
    } else if (item.Folder) {
      removed = RemoveFolder(full, false);
    } else {
      removed = dux::RemoveFile(full);
    }
    // After a failure the folder is not empty, so the final removal fails and the result is false.
    if (!removed) break;
  }
  return dux::RemoveEmptyFolder(path);
}

}  // namespace setup::vorn

// TSetupHelper: the folder operations of the product's actions - carrying a profile folder over to its
// new place, keeping paths off the deletion list, and removing folders.
#pragma once

#include "dux/string_list.h"
#include "dux/text.h"

namespace setup {
class TSetupChanges;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

class TSetupHelper {
 public:
  TSetupHelper() = delete;

  // Copies every file below `source` into `target`, creating folders as needed and replacing files that
  // exist there. Nothing when both name the same folder (ignoring case). The first failure raises
  // EInstallerInstallError "Cannot copy "<source>" to "<target>""; with `deleteSource` the source folder
  // is removed with everything in it afterwards. Links are not followed, system entries are left out.
  // Every folder it creates and file it writes goes through `changes` (noted first when a record is kept).
  static void CopyFolder(const String& source, const String& target, bool deleteSource, TSetupChanges& changes);

  // Removes from `list` every line that begins with `prefix` (ignoring case), last line first.
  static void ExcludePaths(dux::TDUXStringList& list, StringView prefix);

  // With `onlyIfEmpty`, removes the folder only when it is empty. Otherwise deletes its files (a plain
  // deletion: a read-only or locked file fails) and its subfolders the same way, stopping at the first
  // entry that cannot be deleted, then removes the folder itself if that left it empty. Entries with the
  // system attribute are not visited and so stay; links to folders are removed as links, never followed.
  // Never raises; true when the folder is gone.
  static bool RemoveFolder(const String& path, bool onlyIfEmpty);
};

// The system's MulDiv: value * numerator / denominator, rounded half away from zero; -1 for a zero
// denominator. The actions' progress percentages.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);

}  // namespace setup::vorn

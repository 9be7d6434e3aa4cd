// TSetupActionUninstallFiles: the uninstaller's last action. Deletes the files that Uninstall.ini lists,
// then the program folder's empty subfolders and, as the user chose, the backups, the profile folder and
// every user's profile.
//
// Only paths inside the program folder are deleted: an Uninstall.ini entry that is absolute, names
// another root or climbs out with ".." is skipped, so a damaged or planted list cannot reach other files.
#pragma once

#include <memory>
#include <vector>

#include "core/setup_action.h"
#include "dux/string_list.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

class TSetupActionUninstallFiles : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;

  // The Tag of a folder line that is deleted with everything in it; 0 removes a folder only when empty.
  static constexpr intptr_t kRemoveAll = 1;

  // Folders and files as below; status "A9"; every file (a file in use goes at the next restart) and what
  // the product made in the folder (caches, the downloaded updater; with "RemoveContent" its settings too),
  // then every folder, then the uninstaller's own Uninstall.dat and Uninstall.exe, with progress after
  // each; at last the program folder itself when it is empty. Everything goes through the session's door
  // (no link is followed). Nothing raises for what cannot be deleted.
  void Execute() override;

  // The files of "Uninstall.ini" in the setup packages (EInstallerInstallError when it is missing).
  std::unique_ptr<dux::TDUXStringList> CreateFileList();
  // The program folder's subfolders, deepest first, then what the "Common" choices "RemoveBackups"
  // (default: soAuto) and "RemoveContent" (default false) add.
  std::unique_ptr<dux::TDUXStringList> CreateDirsList();

  // The full paths of the "Uninstall" entries "0" .. Count-1, each once (ignoring case), entries that do
  // not lie inside `destPath` left out.
  static std::unique_ptr<dux::TDUXStringList> FileListOf(dux::TDUXIniFile& ini, const String& destPath);
  // The folder list of `destPath` (with its trailing delimiter): its subfolders (removed when empty), then
  // with `removeBackups` "!Backup\", with `removeContent` "Profile\" and `userProfiles`, each with all it
  // holds. Never the whole program folder: a file a user put there is not ours to delete; the folder goes
  // at the end only when nothing is left in it.
  static std::unique_ptr<dux::TDUXStringList> DirsListOf(const String& destPath, bool removeBackups, bool removeContent,
                                                         const std::vector<String>& userProfiles);

 private:
  void LoadUninstallIni(dux::TDUXIniFile& ini);
};

// True for the uninstaller's own files, `destPath` + "Uninstall.exe" or "Uninstall.dat" (ignoring case).
bool IsUninstallerFile(StringView path, StringView destPath);

// The full path of an Uninstall.ini entry: `destPath` followed by the entry with "." and ".." resolved.
// False when dux::SafeRelativeParts refuses the entry (empty, rooted, a drive or stream, NUL, climbing
// above `destPath`, a component of dots and blanks only) or `destPath` is empty.
bool ResolveUninstallEntry(StringView destPath, StringView entry, String& path);

}  // namespace setup::vorn

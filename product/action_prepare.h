// TSetupActionPrepare: clears the ground for an installation before anything is unpacked. It first makes
// sure that the destination's volume has room for the backup and the new files, then backs the
// existing installation up into a zip in "!Backup\", runs the update tasks (profile migration, removal of
// an old integration), and then deletes the old files, old archives beyond three, obsolete plug-ins and
// every file the new package writes. Nothing is deleted unless the archive was written and closed and
// every task ran.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/setup_action.h"
#include "dux/text.h"
#include "product/setup_profile_info.h"
#include "product/update_task.h"

namespace dux {
class TDUXStringList;
}

namespace setup {
class TSetupFileList;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

// A local time to the second, as the archive's name shows it.
struct TBackupTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

class TSetupActionPrepare : public TSetupAction {
 public:
  explicit TSetupActionPrepare(ISetupSession& session);
  ~TSetupActionPrepare() override;

  void Execute() override;
  // The destination and how it is installed (update, portable or fresh), the backup, and the warning
  // when an existing installation will not be updated.
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // destPath + "!Backup\z Before install <version> [yyyy.MM.dd hh-mm-ss].zip".
  static String ArchiveName(StringView destPath, StringView version, const TBackupTime& time);
  // The obsolete plug-in folders (below "Plugins\") that an installed version may still hold.
  static std::vector<String> ObsoletePlugins(int32_t installedVersion);

  TSetupProfileInfoList Profiles;
  int32_t Counter = 0;  // steps done
  std::vector<std::unique_ptr<TSetupUpdateTask>> Tasks;
  int32_t Total = 0;  // steps expected

 private:
  // The program folder holds an installed copy of ours (the product information found one).
  bool HoldsInstallation() const;
  // The whole program folder is ours to archive and clear: it holds our copy and was not shared.
  bool OwnsFolder() const;
  // The program folder holds files of others: it held something besides what an uninstallation of ours
  // leaves when a new installation began, or the installation found there says so.
  bool FolderIsShared() const;
  void CreateTasks();
  void BuildBackupList(TSetupFileList& backup) const;
  // Onto the deletion list: the archived files of the old profiles, and of the program folder only what an
  // earlier installation of ours listed and what the product made there (never a file the user put there).
  void AddOldInstallation(const TSetupFileList& backup, dux::TDUXStringList& deletion) const;
  // Raises EInstallerInstallError ("Common"/"E5") when the destination's volume has no room for the
  // archive of `backup` and the new files beside what stays; before anything on disk changes.
  void CheckRoom(const TSetupFileList& backup) const;
  void WriteArchive(const TSetupFileList& backup);
  void KeepWhatAnUpdateKeeps(dux::TDUXStringList& deletion) const;
  void AddOldArchives(dux::TDUXStringList& deletion) const;
  void AddObsoleteFiles(dux::TDUXStringList& deletion) const;
  void AddPackageFiles(dux::TDUXStringList& deletion) const;
  void RunTasks(dux::TDUXStringList& deletion);
  void DeleteListed(dux::TDUXStringList& deletion);
  // True when the summary must warn that an existing installation is replaced, not updated.
  bool ReplacesAnInstallation() const;
  // Progress after Counter steps and `part` (0..1) of the next one.
  void ShowProgress(double part = 0);
  bool sharedFolder_ = false;  // known from the start of Execute
};

// --- Platform steps (twins) ---

// The current local time.
TBackupTime LocalTimeNow();
// The Windows system folder with a trailing backslash; natively empty (there is none).
String WindowsSystemFolder();

}  // namespace setup::vorn

#include "product/action_prepare.h"

#include <cmath>
#include <unordered_set>

#include "core/setup_action_extract.h"
#include "core/setup_changes.h"
#include "core/setup_errors.h"
#include "core/setup_file_helpers.h"
#include "core/setup_file_list.h"
#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "core/setup_room.h"
#include "core/setup_script.h"
#include "core/setup_summary_builder.h"
#include "core/setup_system.h"
#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/locale_compare.h"
#include "dux/path.h"
#include "dux/string_list.h"
#include "dux/zip_writer.h"
#include "package/package.h"
#include "product/our_installation.h"
#include "product/product_files.h"
#include "product/product_info_vorn.h"
#include "product/setup_helper.h"
#include "product/shared_folder_record.h"
#include "product/update_task_uninstall.h"
#include "product/update_task_update_configs.h"

namespace setup::vorn {
namespace {

constexpr StringView kBackupFolder = u"!Backup\\";
// How many archives of earlier installations stay.
constexpr int32_t kArchivesKept = 3;

// Plug-ins that later versions dropped or merged into the program, each with the first version that
// no longer has it (0: none has it any more).
struct ObsoletePlugin {
  const char16_t* Folder;
  int32_t GoneIn;
};
constexpr ObsoletePlugin kObsoletePlugins[] = {
    {u"AudioCD", 4002},    {u"Lyrics3", 4002},   {u"MiniPlayer", 4002}, {u"TagEditor", 4002}, {u"Waveform", 4002},
    {u"Visualizer", 4699}, {u"CueSheets", 5030}, {u"InternetRadio", 0}, {u"Scrobbler", 0},    {u"SkinConverter", 0},
};

void RemoveDuplicates(dux::TDUXStringList& list) {
  std::unordered_set<String> seen;
  for (int32_t i = 0; i < list.Count();) {
    if (seen.insert(dux::UpperCase(list.Strings(i))).second) {
      ++i;
    } else {
      list.Delete(i);
    }
  }
}

String TwoDigits(int value) { return value < 10 ? u"0" + dux::IntToStr(value) : dux::IntToStr(value); }

}  // namespace

TSetupActionPrepare::TSetupActionPrepare(ISetupSession& session) : TSetupAction(session) {}

TSetupActionPrepare::~TSetupActionPrepare() = default;

String TSetupActionPrepare::ArchiveName(StringView destPath, StringView version, const TBackupTime& t) {
  return String(destPath) + String(kBackupFolder) + u"z Before install " + String(version) + u" [" +
         dux::IntToStr(t.Year) + u"." + TwoDigits(t.Month) + u"." + TwoDigits(t.Day) + u" " + TwoDigits(t.Hour) + u"-" +
         TwoDigits(t.Minute) + u"-" + TwoDigits(t.Second) + u"].zip";
}

std::vector<String> TSetupActionPrepare::ObsoletePlugins(int32_t installedVersion) {
  std::vector<String> folders;
  for (const ObsoletePlugin& plugin : kObsoletePlugins) {
    if (plugin.GoneIn == 0 || installedVersion < plugin.GoneIn) folders.push_back(plugin.Folder);
  }
  return folders;
}

void TSetupActionPrepare::Execute() {
  ISetupSession& session = Session();
  Counter = 0;
  dux::TDUXStringList deletion;
  Profiles.Populate(session);
  // Recorded before anything is deleted, for the uninstaller (the settings become its Uninstall.ini).
  sharedFolder_ = FolderIsShared();
  Settings().WriteBool(kSharedFolderSection, kSharedFolderKey, sharedFolder_);
  CreateTasks();
  Total = int32_t(Tasks.size());

  TSetupFileList backup;
  if (!session.HasOption(soNoBackup)) {
    BuildBackupList(backup);
    Total = int32_t(Tasks.size()) + backup.Count();
    AddOldInstallation(backup, deletion);
    // Caches and the downloaded updater are not worth a place in the archive; they go all the same.
    for (const char16_t* name : kGeneratedFileNames) backup.RemoveByName(name);
  }
  CheckRoom(backup);
  if (!session.HasOption(soNoBackup)) WriteArchive(backup);
  if (session.HasOption(soUpdate)) KeepWhatAnUpdateKeeps(deletion);
  AddOldArchives(deletion);
  AddObsoleteFiles(deletion);
  AddPackageFiles(deletion);
  RemoveDuplicates(deletion);

  RunTasks(deletion);
  DeleteListed(deletion);
}

void TSetupActionPrepare::CreateTasks() {
  ISetupSession& session = Session();
  const int32_t installed = ProductInfo().GetInstalledVersion();
  // An old integration goes unless the same generation is updated in place (its integration stays).
  if (!session.HasOption(soPortable) && (!session.HasOption(soUpdate) || installed < kGeneration4Version)) {
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShellMenu>(session));
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveUninstallInfo>(session));
    Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShortcuts>(session));
  }
  if (session.HasOption(soUpdate)) {
    for (int32_t i = 0; i < Profiles.Count(); ++i)
      Tasks.push_back(std::make_unique<TSetupUpdateTaskUpdateConfigs>(session, Profiles.Items(i)));
  }
}

bool TSetupActionPrepare::HoldsInstallation() const { return ProductInfo().GetInstalledVersion() >= 1; }

bool TSetupActionPrepare::OwnsFolder() const { return HoldsInstallation() && !sharedFolder_; }

bool TSetupActionPrepare::FolderIsShared() const {
  const String& dest = Session().DestPath();
  if (HoldsInstallation()) return ReadOurInstallation(dest).SharedFolder;
  // What an uninstallation of ours leaves behind (the backups, the settings) is no one else's.
  for (const dux::TFolderItem& item : dux::ReadFolderItems(dest)) {
    if (item.System) continue;
    bool ours = false;
    for (const char16_t* name : {u"!Backup", u"Profile", u"VORN.ini", u"VORN3.ini"})
      ours |= dux::SameText(item.Name, name);
    if (!ours) return true;
  }
  return false;
}

void TSetupActionPrepare::BuildBackupList(TSetupFileList& backup) const {
  const String& dest = Session().DestPath();
  const String exclude = dest + String(kBackupFolder);
  const String programPrefix = Session().HasOption(soPortable) ? String() : String(u"Program\\");
  if (!Session().HasOption(soPortable)) {
    for (int32_t i = 0; i < Profiles.Count(); ++i) {
      const TSetupProfileInfo& profile = Profiles.Items(i);
      backup.AddBackupFolder(profile.OldPath, exclude, u"Profiles\\" + profile.UserName + u"\\");
    }
  }
  if (OwnsFolder()) {
    backup.AddBackupFolder(dest, exclude, programPrefix);
    return;
  }
  // A folder without a copy of ours, or one shared with others' files, holds other people's files: of
  // those, only what the package is about to overwrite goes into the archive (and is then deleted, as
  // every file the package writes is).
  const TSetupScriptGroup& components = Script().Components;
  std::unordered_set<String> added;  // two entries of one target: one file in the archive
  for (size_t i = 0; i < components.Count(); ++i) {
    const String file = Resources().ExpandPath(components.Items(i).Name);
    if (dux::IsSameOrInsideFolder(file, dest) && dux::FileExists(file) && added.insert(dux::UpperCase(file)).second)
      backup.Add(file, programPrefix + file.substr(dest.size()));
  }
}

void TSetupActionPrepare::AddOldInstallation(const TSetupFileList& backup, dux::TDUXStringList& deletion) const {
  const String& dest = Session().DestPath();
  // The old profiles are the product's own folders: what was archived of them goes.
  for (int32_t i = 0; i < backup.Count(); ++i) {
    const String& file = backup.Items(i).FileName;
    if (!dux::IsSameOrInsideFolder(file, dest)) deletion.Add(file);
  }
  // Of the program folder, only what is provably ours: what the earlier installation listed and what the
  // product made there. A file the user put into the folder stays (the archive holds a copy).
  if (!OwnsFolder()) return;
  for (const String& file : OldFilesOfOurs(dest)) deletion.Add(file);
}

void TSetupActionPrepare::CheckRoom(const TSetupFileList& backup) const {
  TSetupRoom room = MeasureInstallation(SelectComponents(Script(), Resources().GetLanguageFamily()), Resources());
  for (int32_t i = 0; i < backup.Count(); ++i) room.Backup += dux::FileSize(backup.Items(i).FileName);
  room.ReplacedKept = Session().KeepsRollback();
  const String& dest = Session().DestPath();
  const String folder = ExistingFolder(dest);
  const int64_t free = folder.empty() ? -1 : Session().System().FreeSpace(folder);
  const String problem = RoomProblem(room, free, VolumeRoot(dest), GetCommonText(u"E5"));
  if (!problem.empty()) throw EInstallerRefusal(problem);  // the drive chosen is too small: no fault of ours
}

void TSetupActionPrepare::WriteArchive(const TSetupFileList& backup) {
  Log(GetCommonText(u"A1"));
  if (backup.Count() == 0) return;
  const String& dest = Session().DestPath();
  ForceDir(dest + String(kBackupFolder));
  const String archive = ArchiveName(dest, ProductInfo().GetProductVersion(), LocalTimeNow());
  try {
    dux::TDUXZipWriter zip(archive);
    for (int32_t i = 0; i < backup.Count(); ++i) {
      const TSetupFileListItem& item = backup.Items(i);
      try {
        // A large file moves the bar while it is compressed.
        zip.AddFile(item.FileName, item.ArchiveName, [this](int64_t done, int64_t total) {
          if (total > 0) ShowProgress(double(done) / double(total));
        });
      } catch (const dux::Exception& e) {
        const uint32_t code = e.SystemCode() != 0 ? e.SystemCode() : dux::LastErrorCode();
        throw EInstallerBackupError(
            dux::Format(u"An error occurs while backuping the \"%s\" file (%d)\r\n%s\r\n%s",
                        {item.FileName, dux::FileSize(item.FileName), e.Message(), dux::SysErrorMessage(code)}));
      }
      ++Counter;
      ShowProgress();
    }
    zip.Close();
  } catch (...) {
    // A half-written archive holds nothing anyone can restore from, and may fill the disk.
    dux::RemoveFile(archive);
    throw;
  }
}

void TSetupActionPrepare::KeepWhatAnUpdateKeeps(dux::TDUXStringList& deletion) const {
  const String& dest = Session().DestPath();
  // Plug-ins of generation 3 from 3600 on still load in this version; older ones do not.
  if (ProductInfo().GetInstalledVersion() >= 3600) TSetupHelper::ExcludePaths(deletion, dest + u"Plugins\\");
  for (const char16_t* kept : {u"Icons\\", u"System\\Data\\", u"System\\Encoders\\", u"Skins\\", u"libwebp.dll"})
    TSetupHelper::ExcludePaths(deletion, dest + kept);
}

void TSetupActionPrepare::AddOldArchives(dux::TDUXStringList& deletion) const {
  const String folder = Session().DestPath() + String(kBackupFolder);
  dux::TDUXStringList archives;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder)) {
    const String& name = item.Name;
    if (!item.Folder && name.size() >= 4 && dux::SameText(StringView(name).substr(name.size() - 4), u".zip"))
      archives.Add(folder + name);
  }
  dux::SortLocale(archives);
  for (int32_t i = 0; i < archives.Count() - kArchivesKept; ++i) deletion.Add(archives.Strings(i));
}

void TSetupActionPrepare::AddObsoleteFiles(dux::TDUXStringList& deletion) const {
  // Plug-in folders of those names in a folder without a copy of ours, or a decoder of that name in the
  // system folder then, are another program's.
  if (!OwnsFolder()) return;
  // An audio decoder that generation 3 put into the system folder.
  const String system = WindowsSystemFolder();
  if (!system.empty() && dux::FileExists(system + u"OptimFROG.dll")) deletion.Add(system + u"OptimFROG.dll");
  const String plugins = Session().DestPath() + u"Plugins\\";
  for (const String& folder : ObsoletePlugins(ProductInfo().GetInstalledVersion())) {
    std::vector<String> files;
    FindFiles(plugins + folder + u"\\", String(), files);
    for (String& file : files) deletion.Add(std::move(file));
  }
}

void TSetupActionPrepare::AddPackageFiles(dux::TDUXStringList& deletion) const {
  const TSetupScriptGroup& components = Script().Components;
  for (size_t i = 0; i < components.Count(); ++i) deletion.Add(Resources().ExpandPath(components.Items(i).Name));
}

void TSetupActionPrepare::RunTasks(dux::TDUXStringList& deletion) {
  Log(GetCommonText(u"A5"));
  for (const auto& task : Tasks) {
    ++Counter;
    task->Execute(&deletion);
    ShowProgress();
  }
}

void TSetupActionPrepare::DeleteListed(dux::TDUXStringList& deletion) {
  Log(GetCommonText(u"A3"));
  TSetupChanges& changes = Changes();
  // With a record the old file is moved aside, to come back if the installation fails; a file that cannot
  // be moved (held), or that the door refuses (behind a link), stays where it is.
  for (int32_t i = 0; i < deletion.Count(); ++i) changes.Remove(deletion.Strings(i));
  dux::TDUXStringList folders;
  for (int32_t i = 0; i < deletion.Count(); ++i) folders.Add(dux::FolderPart(deletion.Strings(i)));
  RemoveDuplicates(folders);
  dux::SortLocale(folders);
  // Deeper folders sort after their parents: from the end, a folder emptied of its subfolders goes too.
  for (int32_t i = folders.Count() - 1; i >= 0; --i) changes.RemoveFolder(folders.Strings(i), true);
}

bool TSetupActionPrepare::ReplacesAnInstallation() const {
  ISetupSession& session = Session();
  if (session.HasOption(soUpdate)) return false;
  if (ProductInfo().GetInstalledVersion() >= 1) return true;
  if (session.HasOption(soPortable)) return false;
  String folder;
  return FindRegisteredProductFolder(u"VORN", folder) || FindRegisteredProductFolder(u"VORN3", folder) ||
         FindRunningProductFolder(folder);
}

void TSetupActionPrepare::BuildSummary(TSetupSummaryBuilder& builder) {
  ISetupSession& session = Session();
  builder.AddHeader(u"PageSetup", u"LB1");
  builder.AddItem(session.DestPath());
  builder.AddHeader(u"PageSetup", u"Title");
  builder.AddItem(u"PageSetup", session.HasOption(soUpdate) ? u"CB1" : session.HasOption(soPortable) ? u"CB3" : u"CB2");
  if (!session.HasOption(soNoBackup)) builder.AddItem(u"PageSetup", u"CB4");
  if (ReplacesAnInstallation()) {
    builder.AddHeader(u"PageSetup", u"Title");
    builder.AddItem(u"PageSetup", u"W3");
  }
}

void TSetupActionPrepare::ShowProgress(double part) {
  if (part <= 0) {
    SetProgress(MulDiv(Counter, 100, Total));
  } else if (Total > 0) {
    SetProgress(int32_t(std::lround((Counter + part) * 100.0 / Total)));
  }
}

}  // namespace setup::vorn

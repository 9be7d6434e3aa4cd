/*
 * Builds the uninstaller's file and folder lists and deletes them in an order that leaves the
 * uninstaller able to run again. Uninstall.ini entries are resolved inside the program folder and
 * de-duplicated, and folders are gathered deepest first, tagged when they go with all they hold.
 * Execute removes ordinary files, then folders, then the uninstaller's own files, retries the
 * tagged folders and ends with the program folder if empty.
 */
#include "product/action_uninstall_files.h"

#include <unordered_set>

#include "core/setup_changes.h"
#include "core/setup_file_helpers.h"
#include "core/setup_resources_interface.h"
#include "core/setup_session.h"
#include "core/setup_system.h"
#include "core/setup_users.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"
#include "dux/path.h"
#include "product/product_files.h"
#include "product/setup_helper.h"
#include "product/setup_profile_helper.h"

namespace setup::vorn {
namespace {

void AppendSubfolders(dux::TDUXStringList& list, const String& folder) {
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder)) {
    // System folders and links are neither listed nor entered.
    if (!item.Folder || item.System || item.Link) continue;
    const String sub = dux::IncludeTrailingDelimiter(folder + item.Name);
    // Recursing before Add puts each folder after everything below it: a folder A holding B lists
    // "...\A\B\" before "...\A\".
    AppendSubfolders(list, sub);
    list.Add(sub);
  }
}

}  // namespace

bool ResolveUninstallEntry(StringView destPath, StringView entry, String& path) {
  if (destPath.empty()) return false;
  const auto kept = dux::SafeRelativeParts(entry, dux::TDotComponents::Resolve);
  if (!kept) return false;
  String base = dux::IncludeTrailingDelimiter(destPath);
  // The entry's parts are joined with the delimiter destPath ends with, so "Sub\..\x.dll" under
  // "C:\P" gives "C:\P\x.dll".
  const char16_t delimiter = base.back();
  for (size_t i = 0; i < kept->size(); ++i) {
    if (i > 0) base += delimiter;
    base += (*kept)[i];
  }
  path = std::move(base);
  return true;
}

std::unique_ptr<dux::TDUXStringList> TSetupActionUninstallFiles::FileListOf(dux::TDUXIniFile& ini,
                                                                            const String& destPath) {
  auto list = std::make_unique<dux::TDUXStringList>();
  std::unordered_set<String> seen;
  // A missing Count gives an empty list; a missing numbered entry reads as empty and is refused.
  const int32_t count = ini.ReadInteger(u"Uninstall", u"Count", 0);
  for (int32_t i = 0; i < count; ++i) {
    String path;
    if (!ResolveUninstallEntry(destPath, ini.ReadString(u"Uninstall", dux::IntToStr(i), u""), path)) continue;
    // Duplicates are found on the upper-cased path, so the first spelling of a file is the one
    // kept.
    if (seen.insert(dux::UpperCase(path)).second) list->Add(std::move(path));
  }
  return list;
}

std::unique_ptr<dux::TDUXStringList> TSetupActionUninstallFiles::DirsListOf(const String& destPath, bool removeBackups,
                                                                            bool removeContent,
                                                                            const std::vector<String>& userProfiles) {
  auto list = std::make_unique<dux::TDUXStringList>();
  if (destPath.empty()) return list;
  const String base = dux::IncludeTrailingDelimiter(destPath);
  const char16_t delimiter = base.back();
  AppendSubfolders(*list, base);
  // The tag kRemoveAll makes Execute delete these with their contents instead of only when empty.
  if (removeBackups) list->Add(base + u"!Backup" + delimiter, kRemoveAll);
  if (removeContent) {
    list->Add(base + u"Profile" + delimiter, kRemoveAll);
    for (const String& profile : userProfiles) list->Add(profile, kRemoveAll);
  }
  return list;
}

void TSetupActionUninstallFiles::LoadUninstallIni(dux::TDUXIniFile& ini) {
  std::unique_ptr<dux::TDUXStream> stream = Resources().GetStream(u"Uninstall.ini");
  ini.LoadFromStream(*stream);
}

std::unique_ptr<dux::TDUXStringList> TSetupActionUninstallFiles::CreateFileList() {
  dux::TDUXIniFile ini;
  LoadUninstallIni(ini);
  return FileListOf(ini, Session().DestPath());
}

std::unique_ptr<dux::TDUXStringList> TSetupActionUninstallFiles::CreateDirsList() {
  ISetupSession& session = Session();
  // Backups go by default only in an automatic run.
  const bool removeBackups = Settings().ReadBool(u"Common", u"RemoveBackups", session.HasOption(soAuto));
  const bool removeContent = Settings().ReadBool(u"Common", u"RemoveContent", false);
  std::vector<String> userProfiles;
  if (removeContent) {
    dux::TDUXIniFile config(session.DestPath() + u"VORN.ini");
    // Only when the installed VORN.ini turns UserMode on is each user's new profile path, built
    // from that user's application-data folder, added.
    if (config.ReadBool(u"System", u"UserMode", false)) {
      session.System().PopulateUsers([&userProfiles, &session](const String&, const String& appData) {
        userProfiles.push_back(TSetupProfileHelper::GetNewProfilePath(session, appData));
      });
    }
  }
  return DirsListOf(session.DestPath(), removeBackups, removeContent, userProfiles);
}

bool IsUninstallerFile(StringView path, StringView destPath) {
  if (destPath.empty() || !dux::StartsText(path, destPath)) return false;
  const StringView name = path.substr(destPath.size());
  // Only files directly in destPath match: "C:\P\Sub\Uninstall.exe" leaves "Sub\Uninstall.exe",
  // which is neither name.
  return dux::SameText(name, u"Uninstall.exe") || dux::SameText(name, u"Uninstall.dat");
}

void TSetupActionUninstallFiles::Execute() {
  const std::unique_ptr<dux::TDUXStringList> folders = CreateDirsList();
  const std::unique_ptr<dux::TDUXStringList> files = CreateFileList();
  const String dest = Session().DestPath();
  for (const String& file : ProductGeneratedFiles(dest, Settings().ReadBool(u"Common", u"RemoveContent", false)))
    files->Add(file);
  Log(GetCommonText(u"A9"));
  // The uninstaller's own files are among the files, so the three passes make exactly total steps:
  // with 8 files and 2 folders each step adds 10 and the last reaches 100.
  const int32_t total = files->Count() + folders->Count();
  int32_t count = 0;
  TSetupChanges& changes = Changes();
  const auto deleteFile = [&](const String& path) {
    ++count;
    changes.Remove(path);  // a file that can be neither deleted nor moved aside stays; the rest still goes
    SetProgress(MulDiv(100, count, total));
  };
  // The uninstaller's own files go last: a run that is killed half-way leaves an uninstaller that can be
  // started again to finish the work.
  std::vector<String> own;
  for (int32_t i = 0; i < files->Count(); ++i) {
    if (IsUninstallerFile(files->Strings(i), dest)) {
      own.push_back(files->Strings(i));
    } else {
      deleteFile(files->Strings(i));
    }
  }
  for (int32_t i = 0; i < folders->Count(); ++i) {
    ++count;
    // A tag of 0 passes true, removing the folder only when empty; kRemoveAll passes false and
    // takes its contents too.
    changes.RemoveFolder(folders->Strings(i), folders->Tags(i) != kRemoveAll);
    SetProgress(MulDiv(100, count, total));
  }
  for (const String& path : own) deleteFile(path);
  // The running uninstaller kept the whole folder from going while it was in it; now it has been moved
  // aside, what was chosen to go entirely goes.
  for (int32_t i = 0; i < folders->Count(); ++i) {
    if (folders->Tags(i) == kRemoveAll && dux::DirectoryExists(folders->Strings(i)))
      changes.RemoveFolder(folders->Strings(i), false);
  }
  // True again: the program folder goes only when nothing is left in it, so a file the user put
  // there keeps it.
  changes.RemoveFolder(dest, true);
}

}  // namespace setup::vorn

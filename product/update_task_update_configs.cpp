#include "product/update_task_update_configs.h"

#include <vector>

#include "core/setup_changes.h"
#include "core/setup_file_helpers.h"
#include "core/setup_product_info.h"
#include "core/setup_session.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/string_list.h"
#include "product/product_info_vorn.h"
#include "product/setup_helper.h"
#include "product/setup_profile_info.h"

namespace setup::vorn {
namespace {

// Moves folder + from to folder + to when the first exists; a failure (the target exists, the file is in
// use) raises the system's error naming both.
void Rename(const String& folder, StringView from, StringView to, TSetupChanges& changes) {
  const String source = folder + String(from);
  if (!dux::FileExists(source)) return;
  const String target = folder + String(to);
  if (!changes.Rename(source, target))
    RaiseLastSystemError(dux::Format(u"Cannot rename \"%s\" to \"%s\"", {source, target}));
}

void AddIfExists(dux::TDUXStringList& list, const String& path) {
  if (dux::FileExists(path)) list.Add(path);
}

// Every file below the folder, when it exists.
void AddFilesBelow(dux::TDUXStringList& list, const String& folder) {
  if (!dux::DirectoryExists(folder)) return;
  std::vector<String> files;
  FindFiles(folder, String(), files);
  for (const String& file : files) AddIfExists(list, file);
}

}  // namespace

void TSetupUpdateTaskUpdateConfigs::Migrate(const TSetupProfileInfo& profile, const String& destPath,
                                            int32_t installedVersion, dux::TDUXStringList& list,
                                            TSetupChanges& changes) {
  const String& newPath = profile.NewPath;
  // The old folder stays for the preparation to back up and delete.
  TSetupHelper::CopyFolder(profile.OldPath, newPath, false, changes);
  TSetupHelper::ExcludePaths(list, newPath);

  if (installedVersion < kGeneration4Version) {
    Rename(destPath, u"VORN3.ini", u"VORN.ini", changes);
    const std::pair<const char16_t*, const char16_t*> renames[] = {
        {u"VORN3-cat.db", u"VORN-cat.db"}, {u"vorn3_menu.ini", u"VORN-ContextMenu.ini"},
        {u"VORN3.ini", u"VORN.ini"},       {u"VORN3ac.ini", u"VORNac.ini"},
        {u"VORN3ate.ini", u"VORNate.ini"},
    };
    for (const auto& [from, to] : renames) Rename(newPath, from, to, changes);
    for (const char16_t* name : {u"VORN3-SkinLayout.ini", u"VORN3.bak", u"VORN3ac.bak", u"VORN3ate.bak"})
      AddIfExists(list, newPath + name);
  }
  if (installedVersion < 4500) {
    for (const char16_t* name : kObsoleteSkinFiles) AddIfExists(list, destPath + name);
  }
  if (installedVersion < 4600) AddIfExists(list, newPath + u"AlbumArts.db");
  if (installedVersion < 5020) {
    // The album-art caches are rebuilt by the program: nothing of this step may stop the update.
    try {
      AddIfExists(list, newPath + u"AlbumArtCache.db");
      Rename(newPath, u"AlbumArtsForURLs.db", u"AlbumArts.Custom.db", changes);
    } catch (const dux::Exception&) {
    }
  }
  if (installedVersion < 5401) {
    AddIfExists(list, destPath + u"System\\libsoxr.dll");
    AddFilesBelow(list, destPath + u"System\\Encoders\\");
    AddFilesBelow(list, destPath + u"System\\Data\\");
  }
}

void TSetupUpdateTaskUpdateConfigs::Execute(dux::TDUXStringList* list) {
  dux::TDUXStringList unused;
  Migrate(Profile, Session().DestPath(), ProductInfo().GetInstalledVersion(), list ? *list : unused, Changes());
}

}  // namespace setup::vorn

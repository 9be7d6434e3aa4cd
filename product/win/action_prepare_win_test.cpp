// The preparation of an installation on a real file system: what the backup holds, what is migrated,
// kept and deleted, and that a failure deletes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>

#include "core/setup_errors.h"
#include "core/setup_summary_builder.h"
#include "dux/file_system.h"
#include "dux/string_list.h"
#include "dux/win/handle.h"
#include "product/action_prepare.h"
#include "product/product_info_vorn_test_support.h"
#include "product/product_session_test_support.h"
#include "product/product_test_files.h"
#include "product/setup_profile_info.h"
#include "product/shared_folder_record.h"
#include "product/update_task_update_configs.h"

namespace setup::vorn {
namespace {

using testing::ProductSession;
using testing::TempTree;
using testing::fs::path;
namespace fs = testing::fs;

// Creates a file at a path as the program spells it (natively a backslash is part of a name).
void Put(const dux::String& file, const std::string& text = "old") {
  const path p(file);
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The entry names of a zip's central directory, read without the writer's code.
std::vector<std::string> ZipNames(const dux::String& archive) {
  std::ifstream in(path(archive), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return {};
  std::vector<std::string> names;
  size_t at = u32(end + 16);
  for (size_t i = 0; i < u16(end + 10); ++i) {
    names.push_back(bytes.substr(at + 46, u16(at + 28)));
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<dux::String> FilesIn(const dux::String& folder) {
  std::vector<dux::String> names;
  for (const dux::TFolderItem& item : dux::ReadFolderItems(folder))
    if (!item.Folder) names.push_back(item.Name);
  std::sort(names.begin(), names.end());
  return names;
}

TSetupSystem UsersOf(std::vector<std::pair<dux::String, dux::String>> users) {
  TSetupSystem system;
  system.PopulateUsers = [users](const TSetupUserProc& proc) {
    for (const auto& [name, appData] : users) proc(name, appData);
  };
  return system;
}

const char kScript[] =
    "<s><product><Settings><Item name='ProductName' value='VORN'/><Item name='ProductVersion' value='5.40'/>"
    "<Item name='ProductVersionId' value='5402'/></Settings>"
    "<Components><File name='$DEST\\VORN.exe'/><File name='$DEST\\Icons\\audio.ico'/>"
    "<File name='$DEST\\System\\Encoders\\encoders.ini'/></Components></product></s>";

// An old installation at P\ and the users A and B (B without a profile folder of VORN).
class PrepareTest : public ::testing::Test {
 protected:
  // `configure`: more of the resources. `freeSpace`: the volume's free room as the test has it.
  // `keepsRollback`: the session keeps a rollback record, as the program's does.
  void Start(int32_t installedVersion, bool update, bool backup, bool portable = false,
             const std::function<void(testing::ProductResources&)>& configure = {},
             std::function<int64_t(const dux::String&)> freeSpace = {}, bool keepsRollback = false) {
    TSetupSystem system = UsersOf({{u"A", appA_}, {u"B", appB_}});
    system.FreeSpace = std::move(freeSpace);
    session_ = std::make_unique<ProductSession>(
        u"", false,
        [&](testing::ProductResources& resources, auto&) {
          resources.script.LoadFromBytes(kScript);
          if (configure) configure(resources);
        },
        std::move(system), keepsRollback);
    session_->setup->SetDestPath(dest_);
    session_->product->moreFolders.push_back(tree_.Folder());  // the users' profile folders
    session_->setup->Changes().Refresh();
    session_->product->installed[dest_] = {update, portable, installedVersion};
    session_->product->LoadInstalled();
    session_->setup->SetOption(soUpdate, update);
    session_->setup->SetOption(soPortable, portable);
    session_->setup->SetOption(soNoBackup, !backup);
  }

  void Run() {
    TSetupActionPrepare prepare(*session_->setup);
    prepare.Run();
  }

  dux::String Archive() const {
    const std::vector<dux::String> zips = FilesIn(dest_ + u"!Backup\\");
    for (const dux::String& name : zips)
      if (name.find(u"Before install 5.40") != dux::String::npos) return dest_ + u"!Backup\\" + name;
    return {};
  }

  bool Has(const dux::String& file) const { return dux::FileExists(file); }
  // The record an earlier installation of ours left, listing these files of the program folder.
  void Record(std::initializer_list<const char16_t*> files) const {
    std::vector<dux::String> paths;
    for (const char16_t* file : files) paths.push_back(dest_ + file);
    testing::WriteInstallRecord(dest_, "ours", paths);
  }

  TempTree tree_;
  dux::String dest_ = tree_.Folder("P");
  dux::String appA_ = tree_.Folder("A");
  dux::String appB_ = tree_.Folder("B");
  std::unique_ptr<ProductSession> session_;
};

// Archived whole; of the program folder only what the old installation listed and what the product made
// goes, never a file the user put there.
TEST_F(PrepareTest, ACopyThatCannotBeUpdatedIsArchivedWholeThenOnlyOursIsDeleted) {
  for (const char16_t* file : {u"VORN.exe", u"History.txt", u"Plugins\\Keep\\k.dll", u"UpdateInstaller.exe",
                               u"!Backup\\notes.txt", u"My letter.pdf", u"Photos\\x.jpg"})
    Put(dest_ + file);
  Record({u"VORN.exe", u"History.txt", u"Plugins\\Keep\\k.dll"});
  Put(appA_ + u"VORN\\VORN.ini");
  Put(appA_ + u"VORN\\AlbumArts.db");
  dux::SetFileReadOnly(dest_ + u"History.txt");
  Start(5600, false, true);
  Run();

  const dux::String archive = Archive();
  ASSERT_FALSE(archive.empty());
  EXPECT_EQ(ZipNames(archive),
            Sorted({"Profiles/A/VORN.ini", "Program/History.txt", "Program/My letter.pdf", "Program/Photos/x.jpg",
                    "Program/Plugins/Keep/k.dll", "Program/Uninstall.dat", "Program/VORN.exe"}));
  for (const char16_t* file :
       {u"VORN.exe", u"History.txt", u"Plugins\\Keep\\k.dll", u"UpdateInstaller.exe", u"Uninstall.dat"})
    EXPECT_FALSE(Has(dest_ + file)) << dux::ToUtf8(file);
  EXPECT_TRUE(Has(dest_ + u"My letter.pdf"));
  EXPECT_TRUE(Has(dest_ + u"Photos\\x.jpg"));
  EXPECT_FALSE(Has(appA_ + u"VORN\\VORN.ini"));
  EXPECT_FALSE(Has(appA_ + u"VORN\\AlbumArts.db"));
  EXPECT_TRUE(Has(dest_ + u"!Backup\\notes.txt"));  // the backups are never part of the backup
  EXPECT_FALSE(session_->setup->Settings().ReadBool(kSharedFolderSection, kSharedFolderKey, true));
}

// A folder that holds other files and no copy of ours (an administrator's D:\Apps): nothing of them is
// archived, moved or deleted, whatever their names; only the files the package overwrites go, into the
// archive first when there is one.
TEST_F(PrepareTest, AFolderWithoutACopyOfOursKeepsEveryFileThePackageDoesNotWrite) {
  const char16_t* foreign[] = {u"notes.txt", u"Reports\\q3.txt", u"Plugins\\AudioCD\\theirs.dll", u"VORN.ini"};
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "with a backup" : "without a backup");
    for (const char16_t* file : foreign) Put(dest_ + file, "theirs " + dux::ToUtf8(file));
    Put(dest_ + u"VORN.exe", "overwritten");
    Start(0, false, backup);
    Run();

    for (const char16_t* file : foreign) {
      std::ifstream in(path(dest_ + file), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs " + dux::ToUtf8(file));
    }
    EXPECT_FALSE(Has(dest_ + u"VORN.exe"));  // the package writes it next
    // Recorded for the uninstaller, which then never takes the whole folder.
    EXPECT_TRUE(session_->setup->Settings().ReadBool(kSharedFolderSection, kSharedFolderKey, false));
    if (backup) {
      EXPECT_EQ(ZipNames(Archive()), (std::vector<std::string>{"Program/VORN.exe"}));
    } else {
      EXPECT_TRUE(Archive().empty());
    }
    fs::remove_all(path(dest_ + u"!Backup"));
  }
}

TEST_F(PrepareTest, AnUpdateFromGeneration3MigratesTheProfilesAndKeepsWhatTheNewVersionUses) {
  const dux::String old = appA_ + u"VORN3\\";
  for (const char16_t* file : {u"VORN3.ini", u"VORN3-SkinLayout.ini", u"vorn3_menu.ini", u"AlbumArtsForURLs.db",
                               u"AlbumArtCache.db", u"Playlists\\mine.vpl"})
    Put(old + file, "profile");
  for (const char16_t* file :
       {u"VORN3.ini", u"VORN.exe", u"old.dll", u"libwebp.dll", u"Plugins\\Keep\\k.dll", u"Plugins\\AudioCD\\cd.dll",
        u"Icons\\mine.ico", u"Skins\\Classic.vskin", u"System\\Encoders\\lame.dll", u"System\\Data\\genres.txt"})
    Put(dest_ + file);
  Record({u"VORN.exe", u"old.dll", u"libwebp.dll", u"Plugins\\Keep\\k.dll", u"Plugins\\AudioCD\\cd.dll",
          u"Icons\\mine.ico", u"Skins\\Classic.vskin", u"System\\Encoders\\lame.dll", u"System\\Data\\genres.txt"});
  Start(3600, true, true);
  Run();

  EXPECT_EQ(
      ZipNames(Archive()),
      Sorted({"Profiles/A/AlbumArtsForURLs.db", "Profiles/A/Playlists/mine.vpl", "Profiles/A/VORN3-SkinLayout.ini",
              "Profiles/A/VORN3.ini", "Profiles/A/vorn3_menu.ini", "Program/Icons/mine.ico",
              "Program/Plugins/AudioCD/cd.dll", "Program/Plugins/Keep/k.dll", "Program/Skins/Classic.vskin",
              "Program/System/Data/genres.txt", "Program/System/Encoders/lame.dll", "Program/Uninstall.dat",
              "Program/VORN.exe", "Program/VORN3.ini", "Program/libwebp.dll", "Program/old.dll"}));

  const dux::String now = appA_ + u"VORN\\";
  EXPECT_EQ(FilesIn(now), (std::vector<dux::String>{u"AlbumArts.Custom.db", u"VORN-ContextMenu.ini", u"VORN.ini"}));
  EXPECT_TRUE(Has(now + u"Playlists\\mine.vpl"));
  EXPECT_FALSE(dux::DirectoryExists(old));  // backed up, then deleted
  EXPECT_TRUE(Has(dest_ + u"VORN.ini"));    // renamed from VORN3.ini
  for (const char16_t* kept : {u"libwebp.dll", u"Plugins\\Keep\\k.dll", u"Icons\\mine.ico"})
    EXPECT_TRUE(Has(dest_ + kept)) << dux::ToUtf8(kept);
  // Obsolete: an old program file, a dropped plug-in, an old skin, and the encoders below 5401.
  for (const char16_t* gone : {u"VORN.exe", u"old.dll", u"VORN3.ini", u"Plugins\\AudioCD\\cd.dll",
                               u"Skins\\Classic.vskin", u"System\\Encoders\\lame.dll", u"System\\Data\\genres.txt"})
    EXPECT_FALSE(Has(dest_ + gone)) << dux::ToUtf8(gone);
}

TEST_F(PrepareTest, WithoutBackupOnlyObsoleteFilesOldArchivesAndPackageFilesGo) {
  for (const char16_t* file : {u"VORN.exe", u"old.dll", u"Icons\\audio.ico", u"Plugins\\Scrobbler\\s.dll"})
    Put(dest_ + file);
  for (const char16_t* zip :
       {u"z Before install 5.30 [2025.01.01 10-00-00].zip", u"z Before install 5.30 [2025.02.01 10-00-00].zip",
        u"z Before install 5.30 [2025.03.01 10-00-00].ZIP", u"z Before install 5.30 [2025.04.01 10-00-00].zip"})
    Put(dest_ + u"!Backup\\" + zip);
  Put(appA_ + u"VORN\\VORN.ini");
  Start(5400, true, false);
  Run();

  EXPECT_TRUE(Archive().empty());
  EXPECT_EQ(FilesIn(dest_ + u"!Backup\\"), (std::vector<dux::String>{
                                               u"z Before install 5.30 [2025.02.01 10-00-00].zip",
                                               u"z Before install 5.30 [2025.03.01 10-00-00].ZIP",
                                               u"z Before install 5.30 [2025.04.01 10-00-00].zip",
                                           }));
  EXPECT_TRUE(Has(dest_ + u"old.dll"));
  EXPECT_TRUE(Has(appA_ + u"VORN\\VORN.ini"));
  for (const char16_t* gone : {u"VORN.exe", u"Icons\\audio.ico", u"Plugins\\Scrobbler\\s.dll"})
    EXPECT_FALSE(Has(dest_ + gone)) << dux::ToUtf8(gone);
}

TEST_F(PrepareTest, AFileThatCannotBeReadStopsTheBackupAndNothingIsDeleted) {
  for (const char16_t* file : {u"VORN.exe", u"History.txt", u"old.dll"}) Put(dest_ + file, "12345");
  Record({u"VORN.exe", u"History.txt", u"old.dll"});
  Start(5300, true, true);
  {
    const dux::win::UniqueHandle held(CreateFileW(reinterpret_cast<const wchar_t*>((dest_ + u"History.txt").c_str()),
                                                  GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    try {
      Run();
      FAIL() << "the backup went on";
    } catch (const EInstallerBackupError& e) {
      const std::string message = dux::ToUtf8(e.Message());
      EXPECT_EQ(message.rfind(
                    "An error occurs while backuping the \"" + dux::ToUtf8(dest_) + "History.txt\" file (5)\r\n", 0),
                0u)
          << message;
      // The system's reason closes the message.
      const std::string reason = dux::ToUtf8(dux::SysErrorMessage(ERROR_SHARING_VIOLATION));
      EXPECT_EQ(message.substr(message.size() - reason.size()), reason) << message;
    }
    for (const char16_t* file : {u"VORN.exe", u"History.txt", u"old.dll"}) EXPECT_TRUE(Has(dest_ + file));
    EXPECT_TRUE(FilesIn(dest_ + u"!Backup\\").empty());  // the half-written archive is gone too
  }
  Run();  // the same run once the file is free
  EXPECT_EQ(ZipNames(Archive()),
            Sorted({"Program/History.txt", "Program/Uninstall.dat", "Program/VORN.exe", "Program/old.dll"}));
  EXPECT_FALSE(Has(dest_ + u"old.dll"));
}

// The room needed is the archive of the old files (without the caches it leaves out) and the new files less
// the ones they replace; while a rollback record keeps the replaced files, the new files whole. With less
// free the run stops before anything on disk changed; with that much it goes on.
TEST_F(PrepareTest, TooLittleRoomStopsTheRunBeforeTheBackup) {
  const std::map<dux::String, std::string> package = {{u"VORN.exe", std::string(500000, 'n')},
                                                      {u"audio.ico", std::string(20000, 'n')},
                                                      {u"encoders.ini", std::string(1000, 'n')}};
  const std::map<dux::String, std::string> old = {
      {u"VORN.exe", std::string(300000, 'o')},
      {u"History.txt", std::string(100000, 'o')},
      {u"UpdateInstaller.exe", std::string(1000000, 'o')}};  // deleted, but not archived
  const int64_t unpacked = 500000 + 20000 + 1000;
  const int64_t added = unpacked - 300000;
  const struct {
    bool backup;
    bool keepsRollback;
    int64_t free;
    const char16_t* refusal;  // empty: the run goes on
  } cases[] = {
      {true, false, 400000 + added - 1, u"0.6 MB needed, 0.5 MB free"},   {true, false, 400000 + added, u""},
      {false, false, added - 1, u"0.3 MB needed, 0.2 MB free"},           {false, false, added, u""},
      {true, true, 400000 + unpacked - 1, u"0.9 MB needed, 0.8 MB free"}, {true, true, 400000 + unpacked, u""},
      {false, true, unpacked - 1, u"0.5 MB needed, 0.4 MB free"},         {false, true, unpacked, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.free << (c.keepsRollback ? " with a rollback record" : ""));
    for (const auto& [name, bytes] : old) Put(dest_ + name, bytes);
    std::vector<dux::String> asked;
    Start(
        5600, false, c.backup, false,
        [&](testing::ProductResources& r) {
          r.files = package;
          r.texts[u"Common/E5"] = u"No room on %s: %s MB needed, %s MB free";
        },
        [&](const dux::String& folder) {
          asked.push_back(folder);
          return c.free;
        },
        c.keepsRollback);
    if (*c.refusal) {
      try {
        Run();
        ADD_FAILURE() << "the run went on";
      } catch (const EInstallerRefusal& e) {  // told plainly: the user chose the drive
        EXPECT_EQ(e.Message(), u"No room on " + dest_.substr(0, 3) + u": " + c.refusal);
      }
      for (const auto& [name, bytes] : old) {
        std::ifstream in(path(dest_ + name), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << dux::ToUtf8(name);
      }
      EXPECT_FALSE(dux::DirectoryExists(dest_ + u"!Backup\\"));
    } else {
      Run();
      EXPECT_FALSE(Has(dest_ + u"VORN.exe"));
      EXPECT_EQ(Archive().empty(), !c.backup);
    }
    EXPECT_EQ(asked, std::vector<dux::String>{dest_});
    fs::remove_all(path(dest_));
  }
}

// What each version's migration adds to the deletion list, beside what it renames.
TEST(TSetupUpdateTaskUpdateConfigs, EachVersionStepAddsItsObsoleteFiles) {
  TempTree tree;
  const dux::String dest = tree.Folder("P");
  const dux::String profile = tree.Folder("A");
  struct Case {
    int32_t version;
    std::vector<const char16_t*> added;  // relative to the program folder ("P\") or the profile ("A\")
  };
  const Case cases[] = {
      {3600,
       {u"A\\VORN3-SkinLayout.ini", u"P\\Skins\\Classic.vskin", u"A\\AlbumArts.db", u"A\\AlbumArtCache.db",
        u"P\\System\\libsoxr.dll", u"P\\System\\Encoders\\lame.dll", u"P\\System\\Data\\genres.txt"}},
      {4499,
       {u"P\\Skins\\Classic.vskin", u"A\\AlbumArts.db", u"A\\AlbumArtCache.db", u"P\\System\\libsoxr.dll",
        u"P\\System\\Encoders\\lame.dll", u"P\\System\\Data\\genres.txt"}},
      {4500,
       {u"A\\AlbumArts.db", u"A\\AlbumArtCache.db", u"P\\System\\libsoxr.dll", u"P\\System\\Encoders\\lame.dll",
        u"P\\System\\Data\\genres.txt"}},
      {4600,
       {u"A\\AlbumArtCache.db", u"P\\System\\libsoxr.dll", u"P\\System\\Encoders\\lame.dll",
        u"P\\System\\Data\\genres.txt"}},
      {5020, {u"P\\System\\libsoxr.dll", u"P\\System\\Encoders\\lame.dll", u"P\\System\\Data\\genres.txt"}},
      {5400, {u"P\\System\\libsoxr.dll", u"P\\System\\Encoders\\lame.dll", u"P\\System\\Data\\genres.txt"}},
      {5401, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    for (const char16_t* file :
         {u"Skins\\Classic.vskin", u"System\\libsoxr.dll", u"System\\Encoders\\lame.dll", u"System\\Data\\genres.txt"})
      Put(dest + file);
    for (const char16_t* file : {u"VORN3-SkinLayout.ini", u"AlbumArts.db", u"AlbumArtCache.db"}) Put(profile + file);
    TSetupProfileInfo info;
    info.UserName = u"A";
    info.OldPath = profile;
    info.NewPath = profile;
    dux::TDUXStringList list;
    list.Add(profile + u"kept.ini");  // inside the new profile folder: never deleted
    TSetupUpdateTaskUpdateConfigs::Migrate(info, dest, c.version, list, tree.Changes());
    std::vector<dux::String> expected;
    for (const char16_t* relative : c.added) expected.push_back(tree.Folder() + relative);
    std::vector<dux::String> actual;
    for (int32_t i = 0; i < list.Count(); ++i) actual.push_back(list.Strings(i));
    EXPECT_EQ(actual, expected);
  }
}

TEST_F(PrepareTest, AProfileWithBothConfigurationsStopsBeforeAnythingIsDeleted) {
  Put(appA_ + u"VORN3\\VORN3.ini");
  Put(appA_ + u"VORN\\VORN.ini");  // the copy of the old folder lands beside it: the rename fails
  Put(dest_ + u"VORN.exe");
  Start(3600, true, true);
  EXPECT_THROW(Run(), dux::EOSError);
  EXPECT_TRUE(Has(dest_ + u"VORN.exe"));
  EXPECT_TRUE(Has(appA_ + u"VORN3\\VORN3.ini"));
  EXPECT_FALSE(Archive().empty());  // the backup is complete; only the deletion did not happen
}

}  // namespace
}  // namespace setup::vorn

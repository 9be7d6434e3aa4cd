#include "core/setup_rollback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "core/setup_errors.h"
#include "core/setup_rollback_check.h"
#include "dux/file_stream.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDelimiter = char16_t(fs::path::preferred_separator);

// A scratch folder whose "dest/" plays the program folder; removed at the end.
class Scratch {
 public:
  Scratch() : root_(fs::temp_directory_path() / ("vorn_rollback_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  // With the system's own delimiter: the record names the places of a run in their plain form.
  String Dest() const { return dux::FromUtf8((root_ / "dest").string()) + kDelimiter; }
  String Path(const std::string& relative) const {
    String path = Dest() + dux::FromUtf8(relative);
    std::replace(path.begin(), path.end(), u'/', kDelimiter);
    return path;
  }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((root_ / "dest" / relative).parent_path());
    std::ofstream(root_ / "dest" / relative, std::ios::binary) << text;
  }
  // Every file below dest/ with its bytes, the record left out.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> tree;
    if (!fs::exists(root_ / "dest")) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "dest")) {
      const std::string relative = fs::relative(entry.path(), root_ / "dest").generic_string();
      if (relative.rfind("!Backup", 0) == 0) continue;  // the record, and the folder made for it
      std::ostringstream bytes;
      if (entry.is_regular_file()) bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
      tree[relative + (entry.is_directory() ? "/" : "")] = bytes.str();
    }
    return tree;
  }
  bool DestExists() const { return fs::exists(root_ / "dest"); }
  // A file beside the program folder: outside every place a run writes.
  fs::path Outside(const std::string& name) const { return root_ / name; }
  fs::path Store() const { return root_ / "dest" / "!Backup" / "~Rollback" / "files"; }
  fs::path Journal() const { return root_ / "dest" / "!Backup" / "~Rollback" / "journal.txt"; }

 private:
  fs::path root_;
};

// What a run does to an installed copy: replaces files, deletes some, adds new ones in a new folder, changes
// the settings in place and renames a profile file.
void RunAnUpdate(TSetupRollback& record, const Scratch& s) {
  record.MoveAside(s.Path("old.dll"));
  record.BeforeWrite(s.Path("VORN.exe"));
  s.Write("VORN.exe", "new program");
  record.BeforeWrite(s.Path("VORN.exe"));  // a second entry of one target: the run's own file stays noted
  s.Write("VORN.exe", "newer program");
  record.BeforeCreateFolder(s.Path("Skins/New/"));
  record.BeforeWrite(s.Path("Skins/New/skin.ini"));
  s.Write("Skins/New/skin.ini", "new skin");
  record.BeforeChange(s.Path("VORN.ini"));
  s.Write("VORN.ini", "[System]\nVersion=2\n");
  record.BeforeRename(s.Path("Profile/VORN3.ini"), s.Path("Profile/VORN.ini"));
  fs::rename(dux::ToUtf8(s.Path("Profile/VORN3.ini")), dux::ToUtf8(s.Path("Profile/VORN.ini")));
}

void InstallOldCopy(const Scratch& s) {
  s.Write("VORN.exe", "old program");
  s.Write("old.dll", "old library");
  s.Write("VORN.ini", "[System]\nVersion=1\n");
  s.Write("Profile/VORN3.ini", "old profile");
  s.Write("Skins/Default/skin.ini", "old skin");
}

TEST(Rollback, UndoPutsEveryOldFileBackAndTakesEveryNewOneAway) {
  Scratch s;
  InstallOldCopy(s);
  const auto before = s.Tree();
  auto record = TSetupRollback::Begin(s.Dest());
  RunAnUpdate(*record, s);
  ASSERT_NE(s.Tree(), before);
  const TRollbackResult result = record->Undo();
  EXPECT_TRUE(result.Changed);
  EXPECT_TRUE(result.Problems.empty());
  EXPECT_EQ(s.Tree(), before);                                        // byte for byte, and no new folder
  EXPECT_FALSE(fs::exists(s.Journal().parent_path().parent_path()));  // "!Backup/" was made for the record
}

TEST(Rollback, AFreshInstallationUndoneLeavesNoFolder) {
  Scratch s;
  auto record = TSetupRollback::Begin(s.Dest());
  record->MoveAside(s.Path("System/Codecs/a.dll"));  // the preparation clears every target first
  record->BeforeCreateFolder(s.Path("System/Codecs/"));
  record->BeforeWrite(s.Path("System/Codecs/a.dll"));
  s.Write("System/Codecs/a.dll", "new");
  record->Undo();
  EXPECT_FALSE(s.DestExists());
}

// The program folder is made (with its own rights) just before the record begins: a killed fresh
// installation undone at the next start still leaves no folder, and the record's check takes the line.
TEST(Rollback, AProgramFolderMadeBeforeTheRecordGoesWithAKilledRun) {
  Scratch s;
  fs::create_directories(dux::ToUtf8(s.Dest()));
  {
    auto record = TSetupRollback::Begin(s.Dest(), MachineRollbackPlatform(), {s.Dest()});
    record->BeforeWrite(s.Path("VORN.exe"));
    s.Write("VORN.exe", "new");
  }  // killed: nothing undone, the record stays
  ASSERT_TRUE(TSetupRollback::Exists(s.Dest()));
  EXPECT_TRUE(TSetupRollback::Recover(s.Dest(), BasicChangePlaces(s.Dest(), u"VORN")).Problems.empty());
  EXPECT_FALSE(s.DestExists());
}

TEST(Rollback, SuccessRemovesTheRecordAndKeepsTheNewFiles) {
  Scratch s;
  InstallOldCopy(s);
  auto record = TSetupRollback::Begin(s.Dest());
  RunAnUpdate(*record, s);
  const auto after = s.Tree();
  record->Commit();
  EXPECT_EQ(s.Tree(), after);
  EXPECT_FALSE(TSetupRollback::Exists(s.Dest()));
  EXPECT_FALSE(fs::exists(s.Journal().parent_path().parent_path()));  // "!Backup/" was the record's alone
}

// A run killed at any point: the next start undoes what the journal holds, also when the kill tore its last
// line, came while a file was moved, or came while an earlier recovery was undoing.
TEST(Rollback, RecoveryAfterAKill) {
  const struct {
    const char* what;
    std::string tail;  // appended to the journal before recovery
    bool halfUndone;   // an earlier recovery was killed half-way
  } cases[] = {
      {"clean end", "", false},
      {"torn last line", "M\t7\t/nowhere/file", false},
      {"noted but never moved", "M\t8\t@never-moved\n", false},
      {"killed while undoing", "", true},
  };
  for (const auto& c : cases) {
    Scratch s;
    InstallOldCopy(s);
    const auto before = s.Tree();
    {
      auto record = TSetupRollback::Begin(s.Dest());
      RunAnUpdate(*record, s);
    }                           // dropped without Commit or Undo, as a killed process leaves it
    std::string tail = c.tail;  // "@": the program folder
    if (const size_t at = tail.find('@'); at != std::string::npos) tail.replace(at, 1, dux::ToUtf8(s.Dest()));
    std::ofstream(s.Journal(), std::ios::binary | std::ios::app) << tail;
    if (c.halfUndone) {
      // The last change (the rename) was undone and noted as such.
      std::ofstream journal(s.Journal(), std::ios::binary | std::ios::app);
      fs::rename(dux::ToUtf8(s.Path("Profile/VORN.ini")), dux::ToUtf8(s.Path("Profile/VORN3.ini")));
      journal << "U\t"
              << ParseRollbackJournal([&] {
                   std::ostringstream bytes;
                   bytes << std::ifstream(s.Journal(), std::ios::binary).rdbuf();
                   return bytes.str();
                 }())
                         .size() -
                     1
              << "\n";
    }
    ASSERT_TRUE(TSetupRollback::Exists(s.Dest())) << c.what;
    const TRollbackResult result = TSetupRollback::Recover(s.Dest());
    EXPECT_TRUE(result.Problems.empty()) << c.what;
    EXPECT_EQ(s.Tree(), before) << c.what;
    EXPECT_FALSE(TSetupRollback::Exists(s.Dest())) << c.what;
  }
}

TEST(Rollback, ANewRecordNeverStartsOverAnUnfinishedOne) {
  Scratch s;
  InstallOldCopy(s);
  const auto before = s.Tree();
  {
    auto record = TSetupRollback::Begin(s.Dest());
    RunAnUpdate(*record, s);
  }  // killed
  EXPECT_THROW(TSetupRollback::Begin(s.Dest()), EInstallerInstallError);
  // The refused start changed nothing: the killed run is still undone whole.
  EXPECT_TRUE(TSetupRollback::Recover(s.Dest()).Problems.empty());
  EXPECT_EQ(s.Tree(), before);
  EXPECT_NE(TSetupRollback::Begin(s.Dest()), nullptr);
}

TEST(Rollback, ARecordOfASuccessfulRunIsOnlyRemoved) {
  Scratch s;
  InstallOldCopy(s);
  {
    auto record = TSetupRollback::Begin(s.Dest());
    RunAnUpdate(*record, s);
  }
  std::ofstream(s.Journal(), std::ios::binary | std::ios::app) << "S\n";  // killed while the record went
  const auto after = s.Tree();
  EXPECT_FALSE(TSetupRollback::Recover(s.Dest()).Changed);
  EXPECT_EQ(s.Tree(), after);
  EXPECT_FALSE(TSetupRollback::Exists(s.Dest()));
}

TEST(Rollback, WhatCannotBePutBackIsNamedAndKeptForTheNextStart) {
  Scratch s;
  InstallOldCopy(s);
  const auto before = s.Tree();
  bool held = true;  // another program holds VORN.exe while the first undo runs
  TRollbackPlatform platform = MachineRollbackPlatform();
  const auto move = platform.MoveFile;
  const String program = s.Path("VORN.exe");
  platform.MoveFile = [&](const String& from, const String& to) { return !(held && to == program) && move(from, to); };
  auto record = TSetupRollback::Begin(s.Dest(), platform);
  RunAnUpdate(*record, s);
  const TRollbackResult first = record->Undo();
  ASSERT_EQ(first.Problems.size(), 1u);
  EXPECT_NE(first.Problems[0].find(program), String::npos);
  EXPECT_TRUE(TSetupRollback::Exists(s.Dest()));  // the old program stays in the record
  record.reset();                                 // the run ends; the next start finds the record
  held = false;
  EXPECT_TRUE(TSetupRollback::Recover(s.Dest(), platform).Problems.empty());
  EXPECT_EQ(s.Tree(), before);
}

TEST(Rollback, RegistryAndProgramsAreUndoneInReverseOrder) {
  Scratch s;
  std::vector<std::string> calls;
  TRollbackPlatform platform = MachineRollbackPlatform();
  platform.SaveKey = [](const String& key) { return key == u"Uninstall\\VORN" ? String(u"+old") : String(u"-"); };
  platform.RestoreKey = [&](const String& key, const String& state) {
    calls.push_back("key " + dux::ToUtf8(key) + " " + dux::ToUtf8(state));
  };
  platform.RegisterServer = [&](const String& library) { calls.push_back("register " + dux::ToUtf8(library)); };
  platform.RunProgram = [&](const String& command) { calls.push_back("run " + dux::ToUtf8(command)); };
  s.Write("System/menu.dll", "menu");
  auto record = TSetupRollback::Begin(s.Dest(), platform);
  record->BeforeUnregisterServer(s.Path("System/menu.dll"));
  record->MoveAside(s.Path("System/menu.dll"));
  record->BeforeKeyChange(u"Uninstall\\VORN");
  record->BeforeKeyChange(u"Uninstall\\VORN");  // the state before the run's first change counts
  record->BeforeKeyChange(u"Uninstall\\VORN3");
  record->UndoWith(u"Elevator.exe /REG=U");
  EXPECT_TRUE(record->Undo().Problems.empty());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"run Elevator.exe /REG=U", "key Uninstall\\VORN3 -", "key Uninstall\\VORN +old",
                                      "register " + dux::ToUtf8(s.Path("System/menu.dll"))}));
  EXPECT_EQ(s.Tree().count("System/menu.dll"), 1u);
}

std::string Bytes(const fs::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// A record somebody else wrote beside an installed copy: a file outside, a moved file that would land
// outside. Refused before any change, and left as it is.
TEST(Rollback, APlantedRecordIsNeitherCarriedOutNorDeleted) {
  Scratch s;
  InstallOldCopy(s);
  std::ofstream(s.Outside("victim.txt")) << "the user's";
  const String victim = dux::FromUtf8(s.Outside("victim.txt").string());
  const std::string lines[] = {
      RollbackJournalLine(u'N', {victim}),
      RollbackJournalLine(u'M', {u"0", victim}),
      RollbackJournalLine(u'M', {u"../../../victim.txt", s.Path("VORN.exe")}),
      RollbackJournalLine(u'N', {s.Path("../victim.txt")}),
  };
  for (const std::string& line : lines) {
    fs::create_directories(s.Store());
    std::ofstream(s.Store() / "0") << "planted";
    std::ofstream(s.Journal(), std::ios::binary) << RollbackJournalLine(u'V', {u"1", s.Dest()}) << line;
    const std::string journal = Bytes(s.Journal());
    const auto before = s.Tree();
    EXPECT_THROW(TSetupRollback::Recover(s.Dest()), ERollbackRecordRefused) << line;
    EXPECT_EQ(Bytes(s.Outside("victim.txt")), "the user's") << line;
    EXPECT_EQ(s.Tree(), before) << line;
    EXPECT_EQ(Bytes(s.Journal()), journal) << line;  // left whole, for a person to look at
    EXPECT_EQ(Bytes(s.Store() / "0"), "planted") << line;
  }
}

// What the system says of the record's folders decides where it keeps access lists; where it keeps none
// (natively, Wine) the lines alone decide.
TEST(Rollback, ARecordFolderOthersMayChangeIsRefused) {
  const struct {
    const char* what;
    std::string path;  // below dest/: the one whose answer is changed
    TRecordAccess access;
    bool refused;
  } cases[] = {
      {"record folder owned by a user", "!Backup/~Rollback/", {false, true, false, {}}, true},
      {"users may write the store", "!Backup/~Rollback/files/", {false, true, true, {u"S-1-5-32-545"}}, true},
      {"users may write the journal", "!Backup/~Rollback/journal.txt", {false, true, true, {u"S-1-5-11"}}, true},
      {"backup folder is a link", "!Backup/", {true, false, true, {}}, true},
      {"only administrators", "!Backup/~Rollback/", {false, true, true, {}}, false},
      {"no access lists kept", "!Backup/~Rollback/", {false, false, false, {u"S-1-1-0"}}, false},
  };
  for (const auto& c : cases) {
    Scratch s;
    InstallOldCopy(s);
    const auto before = s.Tree();
    {
      auto record = TSetupRollback::Begin(s.Dest());
      RunAnUpdate(*record, s);
    }  // killed
    const auto killed = s.Tree();
    TRollbackPlatform platform = MachineRollbackPlatform();
    const String changed = s.Path(c.path);
    platform.Access = [&](const String& path) {
      const bool same = path == changed || path + kDelimiter == changed;
      return same ? c.access : TRecordAccess{false, c.access.ListsKept, true, {}};
    };
    if (c.refused) {
      EXPECT_THROW(TSetupRollback::Recover(s.Dest(), platform), ERollbackRecordRefused) << c.what;
      EXPECT_EQ(s.Tree(), killed) << c.what;
      EXPECT_TRUE(TSetupRollback::Exists(s.Dest())) << c.what;
    } else {
      EXPECT_TRUE(TSetupRollback::Recover(s.Dest(), platform).Problems.empty()) << c.what;
      EXPECT_EQ(s.Tree(), before) << c.what;
    }
  }
}

// A power cut after the last moves reached the disk and before their lines did: the store holds files no
// line names. They are neither lost nor put anywhere by guess: they go to "!Backup/Recovered <time>/".
TEST(Rollback, StoreFilesNoLineNamesAreKeptNotDeleted) {
  for (const bool undone : {true, false}) {
    Scratch s;
    InstallOldCopy(s);
    {
      auto record = TSetupRollback::Begin(s.Dest());
      record->MoveAside(s.Path("old.dll"));
    }
    // The next two moves, whose lines the cut lost.
    fs::rename(dux::ToUtf8(s.Path("VORN.exe")), s.Store() / "1");
    fs::rename(dux::ToUtf8(s.Path("VORN.ini")), s.Store() / "2");
    if (!undone) std::ofstream(s.Journal(), std::ios::binary | std::ios::app) << "S\n";
    TRollbackPlatform platform = MachineRollbackPlatform();
    platform.LocalTimeText = [] { return String(u"2026-12-14 04-45-00"); };
    const TRollbackResult result = TSetupRollback::Recover(s.Dest(), platform);
    EXPECT_TRUE(result.Problems.empty());
    const fs::path recovered = fs::path(dux::ToUtf8(s.Dest())) / "!Backup" / "Recovered 2026-12-14 04-45-00";
    EXPECT_EQ(result.Recovered, dux::FromUtf8(recovered.string()) + kDelimiter);
    EXPECT_EQ(Bytes(recovered / "1"), "old program");
    EXPECT_EQ(Bytes(recovered / "2"), "[System]\nVersion=1\n");
    EXPECT_EQ(s.Tree().count("old.dll"), undone ? 1u : 0u);  // the named move is undone as before
    EXPECT_FALSE(TSetupRollback::Exists(s.Dest()));
    const String report = RollbackReport([](StringView) { return String(); }, result, s.Dest(), u"R4");
    EXPECT_NE(report.find(result.Recovered), String::npos) << dux::ToUtf8(report);
  }
}

// A link put in place of the store: the discard deletes nothing of what it points to.
TEST(Rollback, TheDiscardNeverFollowsALink) {
  Scratch s;
  InstallOldCopy(s);
  fs::create_directories(s.Outside("elsewhere"));
  std::ofstream(s.Outside("elsewhere") / "0") << "not ours";
  auto record = TSetupRollback::Begin(s.Dest());
  RunAnUpdate(*record, s);
  fs::rename(s.Store(), s.Outside("store"));
  std::error_code error;
  fs::create_directory_symlink(s.Outside("elsewhere"), s.Store(), error);
  if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
  EXPECT_THROW(record->Commit(), EInstallerInstallError);
  EXPECT_EQ(Bytes(s.Outside("elsewhere") / "0"), "not ours");
}

TEST(Rollback, JournalLines) {
  const std::string bytes = RollbackJournalLine(u'M', {u"3", u"C:\\VORN\\Skins\\Ä.ini"}) +
                            RollbackJournalLine(u'S', {}) + "N\tC:\\VORN\\torn";
  const std::vector<TRollbackLine> lines = ParseRollbackJournal(bytes);
  ASSERT_EQ(lines.size(), 2u);  // the torn last line is left out
  EXPECT_EQ(lines[0].Kind, u'M');
  EXPECT_EQ(lines[0].Fields, (std::vector<String>{u"3", u"C:\\VORN\\Skins\\Ä.ini"}));
  EXPECT_EQ(lines[1].Kind, u'S');
  EXPECT_TRUE(lines[1].Fields.empty());
}

}  // namespace
}  // namespace setup

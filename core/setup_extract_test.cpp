/*
 * Tests the extraction path at three levels: the helper's ExtractFile and CreateTargetStream,
 * whole runs of the extraction action through a session, and the free functions
 * InstallTargetProblem and UninstallEntryPath. Each fixture test calls Start to build a fresh
 * ExtractSession, whose FileResources serves package entries from its files map by name, ignoring
 * case. Action tests call Run(true). They then check the bytes on disk, the session's error list,
 * the progress values a RecordingListener heard (the low 16 bits of each notification's data), and
 * the Uninstall.ini read back out of Uninstall.dat.
 */
#include <gtest/gtest.h>

#include "core/setup_action_extract.h"
#include "core/setup_errors.h"
#include "core/setup_extract_helper.h"
#include "core/setup_extract_test_support.h"
#include "core/setup_install_target.h"
#include "core/setup_process.h"
#include "dux/ini_file.h"
#include "dux/path.h"
#include "dux/string_list.h"
#include "package/package.h"

namespace setup {
namespace {

using testing::ExtractSession;
using testing::FileResources;
using testing::ReadBytes;
using testing::RecordingListener;
using testing::Scratch;
using testing::TestEvent;
using testing::WriteBytes;

// The session's destination is a folder in the scratch folder. The program joins the destination and a
// name with a backslash, natively too, where the tests use the same strings.
struct ExtractTest : ::testing::Test {
  // Holds the destination "<scratch>d" for every session of the test and is removed with its
  // contents when the test ends.
  Scratch scratch;
  // Replaced on each Start, so tests that loop over cases get a new session per pass.
  std::unique_ptr<ExtractSession> session;

  // The destination is passed quoted after /AUTO, so a scratch path with spaces stays one
  // argument; the switches default to /PORTABLE unless a test passes others.
  void Start(const std::function<void(FileResources&)>& configure = {}, StringView more_switches = u" /PORTABLE") {
    session =
        std::make_unique<ExtractSession>(u"/AUTO=\"" + scratch.Path() + u"d\"" + String(more_switches), configure);
  }
  // Results are compared with Dest() + name, so the tests rely on this path ending with a
  // separator.
  String Dest() const { return session->setup->DestPath(); }
  // Needed only where a test writes files into the destination itself; ExtractFile creates its own
  // folders.
  void CreateDest() { std::filesystem::create_directories(testing::FsPath(Dest())); }
  TSetupExtractHelper& Helper() { return session->setup->ExtractHelper(); }
  // With an empty value, the source comes from GetValue(); the first test shows it then uses the
  // target's file name.
  static TSetupScriptFile Entry(const String& name, const String& value = {}) {
    TSetupScriptFile entry;
    entry.Name = name;
    entry.Value = value;
    return entry;
  }
  // An entry with an empty family is installed whatever the session's family is, as a.txt shows
  // below.
  static void AddComponent(FileResources& r, const String& name, const String& value = {}, const String& family = {}) {
    TSetupScriptFile& entry = r.script.Components.Add();
    entry = Entry(name, value);
    entry.LangFamily = family;
  }
  // Only EInstallerInstallError is caught, so any other exception fails the test. A success
  // returns a text no expected message equals, which keeps the mismatch readable.
  String ErrorOf(const TSetupScriptFile& entry) {
    try {
      Helper().ExtractFile(entry);
    } catch (const EInstallerInstallError& error) {
      return error.Message();
    }
    return u"(no error)";
  }
};

// The older file is longer than the new bytes, so reading back "program" shows the target is
// truncated rather than overwritten in place. The missing .bak shows that a target that can be
// created is never renamed aside.
TEST_F(ExtractTest, UnpacksIntoNewFoldersAndReplacesOlderFiles) {
  Start([](FileResources& r) {
    r.files[u"VORN.exe"] = "program";
    r.files[u"skins\\Dark.skin"] = "dark";
  });
  // Two levels of folders that do not exist yet, joined with the platform's separator.
  const String sub = u"Skins" + Scratch::Separator() + u"Deep" + Scratch::Separator();
  CreateDest();
  WriteBytes(Dest() + u"VORN.exe", "an older and longer program");

  EXPECT_EQ(Helper().ExtractFile(Entry(u"$DEST\\VORN.exe")), Dest() + u"VORN.exe");  // value: the file name
  // The value differs from the package entry "skins\\Dark.skin" only in case, and it still finds
  // it.
  EXPECT_EQ(Helper().ExtractFile(Entry(u"$DEST\\" + sub + u"Dark.skin", u"SKINS\\dark.SKIN")),
            Dest() + sub + u"Dark.skin");
  EXPECT_EQ(ReadBytes(Dest() + u"VORN.exe"), "program");
  EXPECT_EQ(ReadBytes(Dest() + sub + u"Dark.skin"), "dark");
  EXPECT_FALSE(testing::Exists(Dest() + u"VORN.exe.bak"));
}

// Each failure names the target on its first line and the reason after it.
TEST_F(ExtractTest, FailuresNameTheTargetAndTheReason) {
  Start([](FileResources& r) { r.files[u"a.dll"] = "a"; });
  CreateDest();
  // A plain file named "block" takes the place of a folder, so ForceDir must fail for any target
  // below it.
  WriteBytes(Dest() + u"block", "a file where a folder should be");
  const String blocked = Dest() + u"block" + Scratch::Separator() + u"a.dll";

  EXPECT_EQ(ErrorOf(Entry(u"$DEST\\missing.dll")),
            Dest() + u"missing.dll\r\nCannot locate \"missing.dll\" file in setup archive");
  // A missing source leaves no empty target behind.
  EXPECT_FALSE(testing::Exists(Dest() + u"missing.dll"));
  // The reason is the "Common"/"E3" text formatted with the folder part of the target.
  EXPECT_EQ(ErrorOf(Entry(blocked)), blocked + u"\r\nCannot create folder " + dux::FolderPart(blocked));
}

#ifndef _WIN32
TEST_F(ExtractTest, AFullDiskIsReportedWithTheSystemsReason) {
  // 10 bytes fit in one write. 1536 KiB is more than kCopyBufferSize (1024 KiB), so it is copied
  // as one full 1024 KiB piece and then a 512 KiB piece, and each case must report the failure.
  for (const size_t size : {size_t(10), size_t(1536 * 1024)}) {  // one piece, then a full and a short piece
    Start([size](FileResources& r) { r.files[u"full"] = std::string(size, 'x'); });
    session->product->moreFolders.push_back(u"/dev/");  // the full device stands in for a full destination
    session->setup->Changes().Refresh();
    // /dev/full can be opened but fails every write with ENOSPC, so the system's text follows
    // "Stream write error" on a third line.
    EXPECT_EQ(ErrorOf(Entry(u"/dev/full")), u"/dev/full\r\nStream write error\r\nNo space left on device");
  }
}
#endif

TEST_F(ExtractTest, ATargetThatCanBeCreatedIsOpenedForWriting) {
  Start();
  CreateDest();
  dux::TDUXMemoryStream source(std::string("new"));
  std::unique_ptr<dux::TDUXBufferedStream> target;
  // A new file and a source of any content: nothing to compare, so the stream is handed out.
  ASSERT_TRUE(Helper().CreateTargetStream(Dest() + u"new.txt", source, target));
  target->WriteBytes("written");
  // The stream is destroyed before the file is read back; with its 256 KiB buffer, the bytes
  // written need not be on disk earlier.
  target.reset();
  EXPECT_EQ(ReadBytes(Dest() + u"new.txt"), "written");
}

// The uninstaller's size is compared with this file's, so the test expects Uninstall.exe to be a
// copy of the running executable.
String RunningProgram() {
#ifdef _WIN32
  return ModuleFileName();
#else
  const std::string path = std::filesystem::read_symlink("/proc/self/exe").string();
  return dux::FromUtf8(path);
#endif
}

// The section "Uninstall" as written, line by line.
std::vector<String> UninstallLines(dux::TDUXIniFile& ini) {
  std::vector<String> lines;
  const dux::String text = ini.ReadSectionText(u"Uninstall");
  for (size_t at = 0, end; (end = text.find(u"\r\n", at)) != String::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Opens Uninstall.dat as the uninstaller does and loads its Uninstall.ini.
void ReadUninstallIni(const String& file_name, dux::TDUXIniFile& ini, std::string& bytes) {
  dux::TDUXMemoryStream file(ReadBytes(file_name));
  TSetupPackageReader reader(file);
  ASSERT_EQ(reader.FileTable().Count(), 1);
  std::unique_ptr<dux::TDUXMemoryStream> stream;
  ASSERT_TRUE(reader.Extract(u"Uninstall.ini", stream));
  bytes = stream->Bytes();
  ini.LoadFromStream(*stream);
}

TEST_F(ExtractTest, ActionUnpacksTheLanguagesFilesAndWritesTheUninstaller) {
  Start([&](FileResources& r) {
    r.files = {{u"a.txt", "A"}, {u"b.txt", "B"}, {u"c.txt", "C"}};
    r.family = u"EN";
    AddComponent(r, u"$DEST\\a.txt");
    // "en" matches the session's "EN" ignoring case, so b.txt is installed; "RU" does not match,
    // so c.txt is not.
    AddComponent(r, u"$DEST\\b.txt", {}, u"en");  // the family compares ignoring case
    AddComponent(r, u"$DEST\\c.txt", {}, u"RU");
  });
  dux::TDUXIniFile& settings = session->setup->Settings();
  settings.WriteString(u"Common", u"RemoveBackups", u"1");
  // The stale key must not appear in the lines checked below, so the Uninstall section is written
  // anew, while RemoveBackups from Common is carried over.
  settings.WriteString(u"Uninstall", u"stale", u"gone");
  RecordingListener listener;
  session->setup->AddListener(&listener);

  session->setup->Run(true);
  session->setup->RemoveListener(&listener);

  ASSERT_FALSE(session->setup->HasErrors()) << dux::ToUtf8(session->setup->Errors().Strings(0));
  EXPECT_EQ(ReadBytes(Dest() + u"a.txt"), "A");
  EXPECT_EQ(ReadBytes(Dest() + u"b.txt"), "B");
  EXPECT_FALSE(testing::Exists(Dest() + u"c.txt"));
  EXPECT_EQ(std::filesystem::file_size(testing::FsPath(Dest() + u"Uninstall.exe")),
            std::filesystem::file_size(testing::FsPath(RunningProgram())));
  std::vector<int32_t> progress;
  for (const auto& [code, data] : listener.heard)
    if (code == kNotifyProgress) progress.push_back(int32_t(data & 0xFFFF));
  // Two installed files give 0, 50 and 100; with none, the next test hears only 0 and 100.
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 50, 100}));
  EXPECT_EQ(listener.texts, (std::vector<String>{u"Unpacking files", u"Writing the uninstaller"}));

  dux::TDUXIniFile ini;
  std::string bytes;
  ReadUninstallIni(Dest() + u"Uninstall.dat", ini, bytes);
  // The ini is stored as UTF-16 little-endian with its byte order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(UninstallLines(ini),
            (std::vector<String>{u"0=a.txt", u"Count=4", u"1=b.txt", u"2=Uninstall.dat", u"3=Uninstall.exe"}));
  EXPECT_EQ(ini.ReadString(u"Common", u"RemoveBackups", u""), u"1");
}

TEST_F(ExtractTest, WithoutFilesOfTheFamilyOnlyTheUninstallerIsListed) {
  Start([](FileResources& r) {
    r.family = u"EN";
    AddComponent(r, u"$DEST\\ru.txt", {}, u"RU");
  });
  RecordingListener listener;
  session->setup->AddListener(&listener);
  session->setup->Run(true);
  session->setup->RemoveListener(&listener);

  ASSERT_FALSE(session->setup->HasErrors());
  std::vector<int32_t> progress;
  for (const auto& [code, data] : listener.heard)
    if (code == kNotifyProgress) progress.push_back(int32_t(data & 0xFFFF));
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 100}));
  dux::TDUXIniFile ini;
  std::string bytes;
  ReadUninstallIni(Dest() + u"Uninstall.dat", ini, bytes);
  // With no file of the family installed, the list holds only the two uninstaller files, so
  // Count=2.
  EXPECT_EQ(UninstallLines(ini), (std::vector<String>{u"0=Uninstall.dat", u"Count=2", u"1=Uninstall.exe"}));
}

// One error entry, the files already written stay, and no uninstaller data claims a finished install.
TEST_F(ExtractTest, AFailureEndsTheRunWithOneErrorAndKeepsWhatWasWritten) {
  Start([](FileResources& r) {
    r.files = {{u"a.txt", "A"}};
    AddComponent(r, u"$DEST\\a.txt");
    AddComponent(r, u"$DEST\\lost.txt");
  });
  CreateDest();
  // A file the script does not name shows that a failed run does not clear the destination.
  WriteBytes(Dest() + u"earlier.txt", "from an earlier installation");
  session->setup->Run(true);

  ASSERT_EQ(session->setup->Errors().Count(), 1);
  // Position 0 means the message begins with the target, then the reason on the next line.
  EXPECT_EQ(session->setup->Errors().Strings(0).find(Dest() + u"lost.txt\r\nCannot locate \"lost.txt\""), 0u);
  EXPECT_EQ(ReadBytes(Dest() + u"a.txt"), "A");
  EXPECT_EQ(ReadBytes(Dest() + u"earlier.txt"), "from an earlier installation");
  EXPECT_FALSE(testing::Exists(Dest() + u"Uninstall.dat"));
}

// The script is outside input: an entry that would write outside the destination stops the run before the
// first file, and the error names it.
TEST_F(ExtractTest, AnEntryOutsideTheDestinationStopsTheRunBeforeAnyFile) {
  const String outside = scratch.Path() + u"outside.txt";
  Start([&](FileResources& r) {
    r.files = {{u"a.txt", "A"}, {u"d.txt", "D"}};
    AddComponent(r, u"$DEST\\a.txt");
    // The outside entry comes second, yet a.txt is not written either: every entry is checked
    // before the first file is unpacked.
    AddComponent(r, outside, u"d.txt");
  });
  session->setup->Run(true);

  ASSERT_EQ(session->setup->Errors().Count(), 1);
  const String error = session->setup->Errors().Strings(0);
  EXPECT_NE(error.find(u"The install script's entry \"" + outside + u"\" cannot be installed: it lies outside"),
            String::npos)
      << dux::ToUtf8(error);
  EXPECT_FALSE(testing::Exists(outside));
  EXPECT_FALSE(testing::Exists(Dest() + u"a.txt"));
  EXPECT_FALSE(testing::Exists(Dest() + u"Uninstall.dat"));
}

TEST(InstallTarget, OnlyFilesInsideTheDestinationThatWindowsCanCreate) {
  const String dest = u"C:\\Program Files\\VORN\\";
  // 22 characters of dest, plus 240, plus 6 for "\\a.txt", make 268, over the 259 allowed.
  const String deep = dest + String(240, u'x') + u"\\a.txt";
  const struct {
    String target;
    const char16_t* problem;  // the start of the reason; empty when accepted
  } cases[] = {
      {dest + u"VORN.exe", u""},
      {u"c:\\program files\\vorn\\Skins\\a.skin", u""},  // the folder compares ignoring case
      {dest + u"console.txt", u""},
      {dest + u"COM10", u""},
      {u"C:\\Windows\\evil.dll", u"it lies outside the installation folder"},
      {u"C:\\Program Files\\VORN2\\x.dll", u"it lies outside"},
      {u"\\\\server\\share\\x.dll", u"it lies outside"},
      {dest, u"it lies outside"},
      {u"C:\\Program Files\\VORN", u"it lies outside"},
      {dest + u"Skins\\", u"it names a folder"},
      {dest + u"CON", u"\"CON\" is a device name"},
      {dest + u"nul.txt", u"\"nul.txt\" is a device name"},
      {dest + u"Aux \\x.txt", u"\"Aux \" is a device name"},
      {dest + u"lpt1.log", u"\"lpt1.log\" is a device name"},
      {dest + u"COM\u00B9", u"\"COM\u00B9\" is a device name"},
      {dest + u"Skins\\conout$", u"\"conout$\" is a device name"},
      {deep, u"its path is longer than 259 characters"},
  };
  for (const auto& c : cases) {
    const String problem = InstallTargetProblem(c.target, dest);
    // Compares only the start of the reason. An empty expected start matches any reason, so the
    // next check is what makes accepted cases fail when a reason is returned.
    EXPECT_EQ(problem.substr(0, std::char_traits<char16_t>::length(c.problem)), c.problem) << dux::ToUtf8(c.target);
    EXPECT_EQ(problem.empty(), *c.problem == 0) << dux::ToUtf8(c.target);
  }
}

// Many files are written by two threads: every file in place, Uninstall.ini in the script's order, the
// progress never going back; and a file that fails stops both threads with one error and no uninstaller
// data, whichever thread met it.
TEST_F(ExtractTest, ManyFilesAreWrittenByTwoThreadsInTheScriptsOrder) {
  // Five times the entry count at which the action uses two threads, so both threads get work.
  const size_t n = TSetupActionExtract::kTwoThreadsFrom * 5;
  for (const bool withFailure : {true, false}) {
    Start([&](FileResources& r) {
      for (size_t i = 0; i < n; ++i) {
        const String name = u"sub" + dux::IntToStr(int(i % 3)) + u"\\f" + dux::IntToStr(int(i)) + u".txt";
        // In the failing pass, entry n/2 has no package file. Every other entry has its own length
        // and letter, so a file written with another entry's bytes is caught.
        if (!(withFailure && i == n / 2)) r.files[name] = std::string(1000 + i, char('a' + i % 26));
        AddComponent(r, u"$DEST\\" + name, name);
      }
    });
    RecordingListener listener;
    session->setup->AddListener(&listener);
    session->setup->Run(true);
    session->setup->RemoveListener(&listener);
    if (withFailure) {
      ASSERT_EQ(session->setup->Errors().Count(), 1);
      EXPECT_NE(session->setup->Errors().Strings(0).find(u"f" + dux::IntToStr(int(n / 2)) + u".txt\r\nCannot locate"),
                String::npos);
      EXPECT_FALSE(testing::Exists(Dest() + u"Uninstall.dat"));
      // The failing pass checks only the single error and that Uninstall.dat is missing; the rest
      // needs a successful run.
      continue;
    }
    ASSERT_FALSE(session->setup->HasErrors()) << dux::ToUtf8(session->setup->Errors().Strings(0));
    std::vector<String> expected;
    for (size_t i = 0; i < n; ++i) {
      const String name = u"sub" + dux::IntToStr(int(i % 3)) + u"\\f" + dux::IntToStr(int(i)) + u".txt";
      EXPECT_EQ(ReadBytes(Dest() + name), std::string(1000 + i, char('a' + i % 26))) << dux::ToUtf8(name);
      expected.push_back(dux::IntToStr(int(i)) + u"=" + name);
      // Count follows the first entry, as in the smaller test; with n files plus the two
      // uninstaller files it is n + 2.
      if (i == 0) expected.push_back(u"Count=" + dux::IntToStr(int(n + 2)));
    }
    expected.push_back(dux::IntToStr(int(n)) + u"=Uninstall.dat");
    expected.push_back(dux::IntToStr(int(n + 1)) + u"=Uninstall.exe");
    dux::TDUXIniFile ini;
    std::string bytes;
    ReadUninstallIni(Dest() + u"Uninstall.dat", ini, bytes);
    EXPECT_EQ(UninstallLines(ini), expected);
    int32_t last = -1;
    for (const auto& [code, data] : listener.heard) {
      if (code != kNotifyProgress) continue;
      // Progress from two threads must still never go back.
      EXPECT_GE(int32_t(data & 0xFFFF), last);
      last = int32_t(data & 0xFFFF);
    }
    EXPECT_EQ(last, 100);
  }
}

// Of entries with one target (ignoring case) the last one's bytes stay, without an error, however the two
// threads meet them. The first entry of the adjacent pair waits until a later entry is being written: had
// the pair gone to two threads, the other would have written the second entry by then, and the first would
// land last.
TEST_F(ExtractTest, OfEntriesWithOneTargetTheLastOneWins) {
  const size_t n = TSetupActionExtract::kTwoThreadsFrom * 3;
  const std::map<size_t, const char16_t*> repeated = {
      {2, u"thrice.txt"},  {10, u"thrice.txt"}, {17, u"Sub\\thrice.txt"},  // the last one elsewhere
      {5, u"pair.txt"},    {6, u"pair.txt"},                               // adjacent: the waiting pair
      {12, u"Case.txt"},   {13, u"CASE.TXT"},                              // one file on Windows
      {19, u"thrice.txt"},
  };
  // Entries not in the map get a name of their own, so only the listed indexes share targets.
  const auto nameOf = [&](size_t i) {
    const auto it = repeated.find(i);
    return it != repeated.end() ? String(it->second) : u"own" + dux::IntToStr(int(i)) + u".txt";
  };
  // Each entry's size is 100000 + i, so the size alone tells which entry's bytes a file holds.
  const auto bytesOf = [](size_t i) { return std::string(100000 + i, char('a' + i % 26)); };
  TestEvent laterEntryOpened("the entry after the pair to be opened");
  Start([&](FileResources& r) {
    for (size_t i = 0; i < n; ++i) {
      r.files[u"e" + dux::IntToStr(int(i))] = bytesOf(i);
      AddComponent(r, u"$DEST\\" + nameOf(i), u"e" + dux::IntToStr(int(i)));
    }
    // Opening e5 blocks for up to 10 seconds until e7 is opened. If entries 5 and 6 went to
    // different threads, entry 6 would be written before entry 5.
    r.onOpen = [&](StringView name) {
      if (name == u"e7") laterEntryOpened.Set();
      if (name == u"e5") laterEntryOpened.Wait(std::chrono::seconds(10));
    };
  });
  RecordingListener listener;
  session->setup->AddListener(&listener);
  session->setup->Run(true);
  session->setup->RemoveListener(&listener);

  ASSERT_FALSE(session->setup->HasErrors()) << dux::ToUtf8(session->setup->Errors().Strings(0));
  std::map<String, size_t> last;  // by the name the last entry gave it
  // Walks the entries in ascending order, so each name keeps the index of its last entry: 19 for
  // thrice.txt, 6 for pair.txt.
  for (size_t i = 0; i < n; ++i) last[nameOf(i)] = i;
  // CASE.TXT (entry 13) is still checked. It must hold entry 13's bytes on either platform.
  last.erase(u"Case.txt");  // natively a file of its own, on Windows the one CASE.TXT names
  for (const auto& [name, i] : last) {
    const std::string bytes = ReadBytes(Dest() + name);  // each entry's size is its own
    EXPECT_TRUE(bytes == bytesOf(i)) << dux::ToUtf8(name) << ": " << bytes.size() << " bytes, not entry " << i << "'s "
                                     << bytesOf(i).size();
  }
  int32_t previous = -1;
  for (const auto& [code, data] : listener.heard) {
    if (code != kNotifyProgress) continue;
    EXPECT_GE(int32_t(data & 0xFFFF), previous);
    previous = int32_t(data & 0xFFFF);
  }
  EXPECT_EQ(previous, 100);
}

// A path counts as inside only when it starts with the destination and its trailing backslash,
// ignoring case. So "VORN2" stays absolute although it starts with "VORN".
TEST(UninstallIni, EntriesInsideTheDestinationAreRelative) {
  const struct {
    const char16_t* path;
    const char16_t* entry;
  } cases[] = {
      {u"C:\\Apps\\VORN\\VORN.exe", u"VORN.exe"},
      {u"c:\\apps\\vorn\\Skins\\a.skin", u"Skins\\a.skin"},
      {u"C:\\Apps\\VORN2\\x.dll", u"C:\\Apps\\VORN2\\x.dll"},
      {u"D:\\Other\\x.dll", u"D:\\Other\\x.dll"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UninstallEntryPath(c.path, u"C:\\Apps\\VORN\\"), c.entry) << dux::ToUtf8(c.path);
}

}  // namespace
}  // namespace setup

// The extraction against files that another process holds open, the uninstall entry, the deletion of a
// file in use at the next restart, and the users' enumeration over registry entries the test writes.
//
// The test program plays the holding process when started with
//   --peer-hold=<file>;<r|rd|lib>;<ready event>;<release event>
// it opens <file> for reading, sharing reading ("r") or reading and deletion ("rd"), or loads it as a
// library ("lib": renaming allowed, deletion not), signals <ready event> and holds the file until
// <release event> is signalled (at most a minute).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "core/setup_app_repo.h"
#include "core/setup_errors.h"
#include "core/setup_extract_helper.h"
#include "core/setup_extract_test_support.h"
#include "core/setup_file_helpers.h"
#include "core/setup_process.h"
#include "core/setup_rollback.h"
#include "core/setup_users.h"
#include "core/win/process_peer.h"
#include "dux/command_line.h"
#include "dux/file_system.h"
#include "dux/string_list.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"
#include "dux/win/registry_sandbox.h"

namespace setup {
namespace {

using dux::win::RegView;
using dux::win::TDUXRegistryKey;
using dux::win::UniqueHandle;
using dux::win::W;
using testing::ExtractSession;
using testing::FileResources;
using testing::ReadBytes;
using testing::Scratch;
using testing::WriteBytes;

std::vector<String> Split(const String& text, char16_t separator) {
  std::vector<String> parts;
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == String::npos ? String::npos : end - at));
    if (end == String::npos) return parts;
    at = end + 1;
  }
}

// Runs during static initialisation, before the test runner looks at the command line.
int PlayHolder() {
  const String args = dux::GetCommandLineArguments();
  const size_t at = args.find(u"--peer-hold=");
  if (at == String::npos) return 0;
  const std::vector<String> fields = Split(args.substr(at + 12), u';');
  if (fields.size() != 4) ExitProcess(3);
  const DWORD share = FILE_SHARE_READ | (fields[1] == u"rd" ? FILE_SHARE_DELETE : 0);
  dux::win::UniqueHFile file;
  dux::win::UniqueHModule library;
  if (fields[1] == u"lib") {
    library.reset(LoadLibraryExW(W(fields[0]), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (!library) ExitProcess(2);
  } else {
    file.reset(CreateFileW(W(fields[0]), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) ExitProcess(2);
  }
  UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, W(fields[2])));
  UniqueHandle release(OpenEventW(SYNCHRONIZE, FALSE, W(fields[3])));
  if (!ready || !release) ExitProcess(4);
  SetEvent(ready.get());
  WaitForSingleObject(release.get(), 60000);
  ExitProcess(0);
}

const int g_holder = PlayHolder();

// Another process that holds a file open until released (or destroyed).
class FileHolder {
 public:
  FileHolder(const String& file, const char16_t* share) {
    static std::atomic<int> counter{0};
    const String id = dux::IntToStr(GetCurrentProcessId()) + u"-" + dux::IntToStr(++counter);
    const String ready_name = u"VornHoldReady-" + id, release_name = u"VornHoldRelease-" + id;
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, W(ready_name)));
    release_.reset(CreateEventW(nullptr, TRUE, FALSE, W(release_name)));
    String command =
        test::PeerCommandLine(u"--peer-hold=" + file + u";" + share + u";" + ready_name + u";" + release_name);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, const_cast<wchar_t*>(W(command)), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
      dux::win::RaiseLastOSError(command);
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    const HANDLE both[2] = {ready_.get(), process_.get()};
    if (WaitForMultipleObjects(2, both, FALSE, 30000) != WAIT_OBJECT_0)
      throw dux::EInvalidOperation(u"the holding process did not open " + file);
  }
  ~FileHolder() { Release(); }
  void Release() {
    if (!process_) return;
    SetEvent(release_.get());
    WaitForSingleObject(process_.get(), 30000);
    process_.reset();
  }

 private:
  UniqueHandle ready_, release_, process_;
};

bool CanOpenForWriting(const String& file) {
  return dux::win::UniqueHFile(CreateFileW(W(file), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)).is_valid();
}

struct InUseTest : ::testing::Test {
  Scratch scratch;
  std::unique_ptr<ExtractSession> session;
  std::vector<String> questions;
  DWORD questionThread = 0;

  // A session whose package holds "new" as VORN.dll; `answers` are given to the questions in turn.
  void Start(StringView switches, std::vector<TSetupFileInUseAnswer> answers, std::function<void()> on_question = {},
             std::chrono::milliseconds silent_wait = std::chrono::milliseconds(10000)) {
    TSetupSystem system;
    system.SilentInUseWait = silent_wait;
    system.AskFileInUse = [this, answers, on_question](const String& text) {
      questions.push_back(text);
      questionThread = GetCurrentThreadId();
      if (on_question) on_question();
      return questions.size() <= answers.size() ? answers[questions.size() - 1] : TSetupFileInUseAnswer::Abort;
    };
    session = std::make_unique<ExtractSession>(
        u"/AUTO=\"" + scratch.Path() + u"d\"" + String(switches),
        [](FileResources& r) {
          r.files[u"VORN.dll"] = "new";
          r.script.Components.Add().Name = u"$DEST\\VORN.dll";
        },
        std::move(system));
    std::filesystem::create_directories(testing::FsPath(Dest()));
  }
  String Dest() const { return session->setup->DestPath(); }
  String Target() const { return Dest() + u"VORN.dll"; }
  void Extract() {
    TSetupScriptFile entry;
    entry.Name = u"$DEST\\VORN.dll";
    session->setup->ExtractHelper().ExtractFile(entry);
  }
};

TEST_F(InUseTest, ALockedFileWithTheSameContentIsLeftAlone) {
  Start(u" /PORTABLE", {});
  WriteBytes(Target(), "new");
  FileHolder holder(Target(), u"r");
  ASSERT_FALSE(CanOpenForWriting(Target()));

  Extract();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ReadBytes(Target()), "new");
  EXPECT_FALSE(dux::FileExists(Target() + u".bak"));
}

TEST_F(InUseTest, ALockedFileWithOtherContentMovesToBak) {
  Start(u" /PORTABLE", {});
  WriteBytes(Target(), "old");
  FileHolder holder(Target(), u"rd");  // as a running program holds its files: renaming allowed

  Extract();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ReadBytes(Target()), "new");
  holder.Release();
  EXPECT_EQ(ReadBytes(Target() + u".bak"), "old");
}

// The rename fails (".bak" exists, renaming not shared): the user decides, on the main thread, while the
// worker waits.
TEST_F(InUseTest, ALockedFileThatCannotMoveAsksTheUser) {
  const struct {
    std::vector<TSetupFileInUseAnswer> answers;
    bool release_on_question;
    const char* content;  // of the target afterwards
    bool failed;
  } cases[] = {
      {{TSetupFileInUseAnswer::Ignore}, false, "old", false},
      {{TSetupFileInUseAnswer::Abort}, false, "old", true},
      {{TSetupFileInUseAnswer::Retry, TSetupFileInUseAnswer::Abort}, true, "new", false},
      {{TSetupFileInUseAnswer::Retry, TSetupFileInUseAnswer::Ignore}, false, "old", false},
  };
  for (const auto& c : cases) {
    questions.clear();
    std::unique_ptr<FileHolder> holder;
    Start(u" /PORTABLE", c.answers, [&] {
      if (c.release_on_question) holder->Release();
    });
    dux::RemoveFile(Dest() + u"Uninstall.dat");
    WriteBytes(Target(), "old");
    WriteBytes(Target() + u".bak", "older");
    holder = std::make_unique<FileHolder>(Target(), u"r");

    session->setup->Run(true);
    holder.reset();
    SCOPED_TRACE(c.answers.size() * 10 + int(c.answers[0]));
    EXPECT_EQ(ReadBytes(Target()), c.content);
    EXPECT_EQ(ReadBytes(Target() + u".bak"), "older");
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions[0], Target() + u" is in use.");
    EXPECT_EQ(questions.size(), c.release_on_question ? 1u : c.answers.size());
    EXPECT_EQ(questionThread, GetCurrentThreadId());
    ASSERT_EQ(session->setup->Errors().Count(), c.failed ? 1 : 0);
    if (c.failed)
      EXPECT_EQ(session->setup->Errors().Strings(0).find(Target() + u"\r\nCannot write " + Target() + u"\r\n"), 0u);
    EXPECT_EQ(dux::FileExists(Dest() + u"Uninstall.dat"), !c.failed);
    session.reset();
  }
}

// A silent run asks nobody and never waits for ever: it tries again for a while (the holder may let go),
// then fails as Abort would.
TEST_F(InUseTest, ASilentRunNeverAsksAndGivesUpAfterABoundedWait) {
  using std::chrono::milliseconds;
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "released after 300 ms" : "held");
    questions.clear();
    Start(u" /PORTABLE /SILENT", {}, {}, milliseconds(1500));
    WriteBytes(Target(), "old");
    WriteBytes(Target() + u".bak", "older");
    auto holder = std::make_unique<FileHolder>(Target(), u"r");
    std::thread releaser;
    if (released)
      releaser = std::thread([&] {
        Sleep(300);
        holder->Release();
      });

    const auto started = std::chrono::steady_clock::now();
    session->setup->Run(true);
    const auto took = std::chrono::steady_clock::now() - started;
    if (releaser.joinable()) releaser.join();
    holder.reset();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(ReadBytes(Target()), released ? "new" : "old");
    EXPECT_EQ(ReadBytes(Target() + u".bak"), "older");
    ASSERT_EQ(session->setup->Errors().Count(), released ? 0 : 1);
    if (!released) {
      EXPECT_EQ(session->setup->Errors().Strings(0).find(Target() + u"\r\nCannot write " + Target() + u"\r\n"), 0u);
      EXPECT_GE(took, milliseconds(1500));
      EXPECT_LT(took, milliseconds(15000));
    }
    session.reset();
  }
}

// A file held open for reading only can be neither moved aside nor renamed to ".bak"; once its holder lets
// go it is written over in place. Its old bytes were copied into the record first: undoing the run puts
// them back.
TEST_F(InUseTest, AHeldFileWrittenOverInPlaceComesBackWhenTheRunIsUndone) {
  Start(u" /PORTABLE /SILENT", {}, {}, std::chrono::milliseconds(10000));
  WriteBytes(Target(), "old");
  const std::unique_ptr<TSetupRollback> record = TSetupRollback::Begin(Dest());
  session->setup->SetRollback(record.get());
  auto holder = std::make_unique<FileHolder>(Target(), u"r");
  std::thread releaser([&] {
    Sleep(300);
    holder->Release();
  });
  Extract();
  releaser.join();
  session->setup->SetRollback(nullptr);
  ASSERT_EQ(ReadBytes(Target()), "new");
  const TRollbackResult result = record->Undo();
  EXPECT_TRUE(result.Problems.empty());
  EXPECT_EQ(ReadBytes(Target()), "old");
  EXPECT_FALSE(dux::FileExists(Target() + u".bak"));
}

TEST_F(InUseTest, TheUninstallEntryIsWrittenUnlessPortable) {
  for (const bool portable : {false, true}) {
    dux::win::RegistrySandbox sandbox;
    Start(portable ? u" /PORTABLE" : u"", {});
    session->setup->Run(true);
    ASSERT_FALSE(session->setup->HasErrors()) << dux::ToUtf8(session->setup->Errors().Strings(0));
    const auto key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, TSetupAppRepo::KeyPath(false) + u"VORNTest", KEY_READ);
    ASSERT_EQ(key.IsOpen(), !portable);
    EXPECT_TRUE(dux::FileExists(Dest() + u"Uninstall.exe"));
    if (portable) continue;
    String value;
    EXPECT_TRUE(key.ReadString(u"UninstallString", value) && value == u"\"" + Dest() + u"Uninstall.exe\"");
    EXPECT_TRUE(key.ReadString(u"DisplayName", value) && value == u"VORN Test");
    EXPECT_TRUE(key.ReadString(u"DisplayVersion", value) && value == u"5.40");
    EXPECT_TRUE(key.ReadString(u"Publisher", value) && value == u"VORN Team");
    EXPECT_TRUE(key.ReadString(u"URLInfoAbout", value) && value == u"https://vorn.example/");
    session.reset();
  }
}

// The host's /dev/full, seen through Wine's drive Z:, takes no byte.
TEST(ExtractDiskFull, AFullDiskIsReportedWithTheSystemsReason) {
  if (!IsRunningUnderWine()) GTEST_SKIP() << "needs the host's /dev/full";
  ExtractSession session(u"/AUTO=C:\\VORN /PORTABLE", [](FileResources& r) { r.files[u"full"] = "bytes"; });
  session.product->moreFolders.push_back(u"Z:\\dev\\");  // the full device stands in for a full destination
  session.setup->Changes().Refresh();
  TSetupScriptFile entry;
  entry.Name = u"Z:\\dev\\full";
  try {
    session.setup->ExtractHelper().ExtractFile(entry);
    ADD_FAILURE() << "no error";
  } catch (const EInstallerInstallError& error) {
    EXPECT_EQ(error.Message(), u"Z:\\dev\\full\r\nStream write error\r\n" + dux::SysErrorMessage(ERROR_DISK_FULL));
  }
}

// The prefix's restart (wineboot -r) carries out the deletions scheduled for the next restart.
TEST(RestartDeletion, AFileInUseOfAnotherProcessIsGoneAfterTheRestart) {
  if (!IsRunningUnderWine()) GTEST_SKIP() << "restarts only a Wine prefix";
  Scratch scratch;
  const String file = scratch.Path() + u"vorn_menu64.dll";
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(CopyFileW(W(dux::win::FromW(system) + u"\\version.dll"), W(file), FALSE));
  FileHolder holder(file, u"lib");

  const String moved = DeleteFileOrScheduleDeletion(file);
  EXPECT_FALSE(dux::FileExists(file));
  holder.Release();
  ASSERT_TRUE(dux::FileExists(moved)) << dux::ToUtf8(moved);

  // The test program has a prefix of its own, so the restart touches nobody else's pending renames.
  uint32_t exit_code = 1;
  ASSERT_TRUE(RunAndWait(u"wineboot.exe -r", &exit_code));
  EXPECT_FALSE(dux::FileExists(moved));
}

constexpr char16_t kProfileList[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char16_t kShellFolders[] = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

TEST(SetupUsersWin, ProfilesComeFromTheProfileListAndTheUsersShellFolders) {
  Scratch scratch;
  for (const char16_t* user : {u"User1", u"User2", u"User5", u"Backup"})
    std::filesystem::create_directories(testing::FsPath(scratch.Path() + user));
  SetEnvironmentVariableW(L"VORN_TEST_PROFILES", W(scratch.Path()));
  dux::win::RegistrySandbox machine(HKEY_LOCAL_MACHINE);
  dux::win::RegistrySandbox users(HKEY_USERS);
  const auto profile = [](const String& sid, const String& image_path) {
    TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kProfileList + sid, KEY_ALL_ACCESS)
        .WriteString(u"ProfileImagePath", image_path, true);
  };
  const auto app_data = [](const String& hive, const String& value) {
    TDUXRegistryKey::Create(HKEY_USERS, hive + kShellFolders, KEY_ALL_ACCESS).WriteString(u"AppData", value, true);
  };
  profile(u"S-1-5-21-101", u"%VORN_TEST_PROFILES%User1");  // not logged on: the default user's value
  profile(u"S-1-5-21-101.bak", u"%VORN_TEST_PROFILES%Backup");
  profile(u"S-1-5-21-102", u"%VORN_TEST_PROFILES%User2");
  app_data(u"S-1-5-21-102", u"D:\\Roaming");  // logged on, elsewhere
  profile(u"S-1-5-21-103", u"%VORN_TEST_PROFILES%Gone");
  TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, kProfileList + String(u"S-1-5-21-104"), KEY_ALL_ACCESS)
      .WriteDWORD(u"ProfileImagePath", 1);
  profile(u"S-1-5-21-105", u"%VORN_TEST_PROFILES%User5");
  app_data(u"S-1-5-21-105", u"");  // nothing to report
  app_data(u".DEFAULT", u"%USERPROFILE%\\AppData\\Roaming");

  std::vector<String> seen;
  TSetupUsers::Populate([&](const String& name, const String& path) { seen.push_back(name + u"=" + path); });
  SetEnvironmentVariableW(L"VORN_TEST_PROFILES", nullptr);

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].back(), u'\\');  // the current user, as the shell reports it
  EXPECT_EQ(std::vector<String>(seen.begin() + 1, seen.end()),
            (std::vector<String>{u"User1=" + scratch.Path() + u"User1\\AppData\\Roaming", u"User2=D:\\Roaming"}));
}

TEST(SetupUsersWin, TheCurrentUserComesFirstWithTheShellsFolders) {
  std::vector<std::pair<String, String>> seen;
  TSetupUsers::Populate([&](const String& name, const String& path) { seen.emplace_back(name, path); });
  ASSERT_FALSE(seen.empty());
  wchar_t profile[MAX_PATH] = {};
  ASSERT_TRUE(GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH));
  EXPECT_TRUE(dux::SameText(seen[0].first, ProfileUserName(dux::win::FromW(profile))));
  EXPECT_EQ(seen[0].second.back(), u'\\');
  EXPECT_TRUE(dux::DirectoryExists(seen[0].second));
}

}  // namespace
}  // namespace setup

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "core/exit_codes.h"
#include "core/setup_file_helpers.h"
#include "core/setup_process.h"
#include "core/win/folder_access_test_support.h"
#include "core/win/process_peer.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::W;

void WriteFile(const String& path, const std::string& content) {
  std::ofstream(std::filesystem::path(std::wstring(W(path))), std::ios::binary) << content;
}

std::string ReadFile(const String& path) {
  std::ifstream in(std::filesystem::path(std::wstring(W(path))), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

String ThisProgram() {
  wchar_t path[MAX_PATH];
  return dux::win::FromW(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// Started as the uninstaller's copy by the relaunch test below (the relaunch starts a copy of the running
// program with PATH): the copy records how it was started and hands a result over, instead of running every
// test again.
const bool kRunsAsUninstallerCopy = [] {
  const String line = dux::win::FromW(GetCommandLineW());
  if (line.find(u"/PATH=") == String::npos) return false;
  WriteFile(dux::FolderPart(ThisProgram()) + u"arguments.txt", dux::ToUtf8(line));
  HandOverUninstallerResult(kExitCancelled);
  ExitProcess(0);
}();

// Started from a private folder by the relaunch test below: relaunches itself as the installed uninstaller
// does, records the folder it ended in beside itself, and ends with the copy's result.
const bool kRelaunchesAsUninstaller = [] {
  const String line = dux::win::FromW(GetCommandLineW());
  if (line.find(u"--relaunch-uninstaller") == String::npos || line.find(u"/PATH=") != String::npos) return false;
  // The access list asked for the copy's folder, handed to the test as SDDL text.
  std::string asked = "(no private folder made)";
  WatchPrivateFolders([&](const String&, const void* sd) { asked = test::SddlOf(sd); });
  const int result = RelaunchUninstallerFromTemp(u"/AUTO");
  WatchPrivateFolders({});
  WriteFile(dux::FolderPart(ThisProgram()) + u"asked-access.txt", asked);
  wchar_t now[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, now);
  WriteFile(dux::FolderPart(ThisProgram()) + u"ended-in.txt", dux::ToUtf8(dux::win::FromW(now, length)));
  ExitProcess(static_cast<UINT>(result));
}();

// A private folder for one test, removed with everything in it afterwards.
class ScratchFolder {
 public:
  ScratchFolder() : path_(CreatePrivateTempFolder()) {}
  ~ScratchFolder() {
    std::vector<String> files;
    FindFiles(path_, u"", files);
    for (const String& f : files) {
      dux::ClearFileAttributes(f);
      dux::RemoveFile(f);
    }
    RemoveDirectoryW(W(path_));
  }
  const String& Path() const { return path_; }

 private:
  String path_;
};

String PendingRenames() {
  HKEY key = nullptr;
  String text;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key))
    return text;
  dux::win::UniqueHKey owner(key);
  DWORD size = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size)) return text;
  text.resize(size / 2);
  RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
  return dux::UpperCase(text);
}

TEST(SetupProcessWin, RunAndWaitReportsTheStartAndTheExitCode) {
  uint32_t code = 0;
  EXPECT_TRUE(RunAndWait(test::PeerCommandLine(u"--peer-exit=7"), &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(RunAndWait(test::PeerCommandLine(u"--peer-exit=0")));
  EXPECT_FALSE(RunAndWait(u"\"C:\\no such folder\\Elevator.exe\" /REG=U", &code));
}

TEST(SetupProcessWin, ShellOpenSendsUrlsToTheBrowserUnderWine) {
  if (!IsRunningUnderWine()) GTEST_SKIP() << "Wine only";
  std::vector<std::pair<String, String>> opened;
  SetShellOpenHandler([&](const String& f, const String& p) {
    opened.emplace_back(f, p);
    return true;
  });
  ShellOpen(u"https://vorn.example/", u"ignored");
  ShellOpen(u"mailto:team@vorn.example");
  ShellOpen(u"C:\\VORN\\Uninstall.exe", u"/PATH=\"C:\\VORN\\\"");
  SetShellOpenHandler({});
  EXPECT_EQ(opened, (std::vector<std::pair<String, String>>{{u"winebrowser", u"https://vorn.example/"},
                                                            {u"winebrowser", u"mailto:team@vorn.example"},
                                                            {u"C:\\VORN\\Uninstall.exe", u"/PATH=\"C:\\VORN\\\""}}));
}

// A library planted beside the program (a download folder, the temporary folder) is not loaded.
TEST(SetupProcessWin, LibrariesBesideTheProgramAreNotLoadedOnceRestricted) {
  // The test server library lies beside the test program.
  EXPECT_EQ(test::RunPeer(u"--peer-load=activex_test_server.dll"), 1u);
  EXPECT_EQ(test::RunPeer(u"--peer-load=activex_test_server.dll;restricted"), 0u);
  EXPECT_EQ(test::RunPeer(u"--peer-load=version.dll;restricted"), 1u);  // the system folder still serves
}

TEST(SetupProcessWin, CopyToTempReplacesAReadOnlyCopyAndNamesBothPathsOnFailure) {
  ScratchFolder scratch;
  const String source = scratch.Path() + u"source.bin";
  WriteFile(source, "new");
  const String sub = scratch.Path() + u"target\\";
  CreateDirectoryW(W(sub), nullptr);
  WriteFile(sub + u"source.bin", "old");
  dux::SetFileReadOnly(sub + u"source.bin");

  EXPECT_EQ(CopyToTemp(source, sub), sub + u"source.bin");
  EXPECT_EQ(ReadFile(sub + u"source.bin"), "new");

  try {
    CopyToTemp(scratch.Path() + u"missing.bin", sub);
    FAIL();
  } catch (const dux::EOSError& e) {
    EXPECT_EQ(e.Code(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(e.Message().find(scratch.Path() + u"missing.bin -> " + sub + u"missing.bin"), String::npos);
  }
}

TEST(SetupProcessWin, PrivateFoldersAreNewAndInsideTheTemporaryFolder) {
  const test::AskedFolderAccess asked;
  ScratchFolder a, b;
  EXPECT_NE(a.Path(), b.Path());
  EXPECT_TRUE(dux::DirectoryExists(a.Path()));
  EXPECT_EQ(dux::FolderPart(a.Path().substr(0, a.Path().size() - 1)), TempFolder());
  EXPECT_TRUE(dux::IsSameOrInsideFolder(a.Path(), TempFolder()));
  // What the code asked the system for; the list the folder got is read back below where it is kept.
  EXPECT_EQ(asked.Count(), 2u);
  EXPECT_TRUE(test::OnlyAdministratorsMayChange(asked.Of(a.Path())));
  EXPECT_TRUE(test::OnlyAdministratorsMayChange(asked.Of(b.Path())));
}

TEST(SetupProcessWin, PrivateFolderKeepsItsAccessListOnDisk) {
  ScratchFolder a;
  EXPECT_ONLY_ADMINISTRATORS_MAY_CHANGE(a.Path(), TempFolder());
}

TEST(SetupProcessWin, KnowsWhenItIsTheUninstallerInTheTemporaryFolder) {
  EXPECT_EQ(test::RunPeer(u"--peer-report"), 0u);  // the test program in the build folder
  ScratchFolder scratch;
  const String copy = scratch.Path() + u"Uninstall.exe";
  ASSERT_TRUE(CopyFileW(W(test::TestProgram()), W(copy), FALSE));
  uint32_t code = 0;
  ASSERT_TRUE(RunAndWait(u"\"" + copy + u"\" --peer-report", &code));
  EXPECT_EQ(code, 3u);
}

TEST(SetupProcessWin, UninstallerRelaunchCopiesBothFilesIntoANewPrivateFolderAndEndsWithTheCopysResult) {
  ASSERT_FALSE(kRunsAsUninstallerCopy || kRelaunchesAsUninstaller);
  // The relaunching program runs from a folder of this test's own: beside the build's program, a test
  // program running next to this one would share (and delete) the data file.
  ScratchFolder scratch;
  const String program = scratch.Path() + dux::FileNamePart(test::TestProgram());
  ASSERT_TRUE(CopyFileW(W(test::TestProgram()), W(program), FALSE));
  WriteFile(dux::ChangeFileExt(program, u".dat"), "uninstall data");
  uint32_t result = 0;
  ASSERT_TRUE(RunAndWait(u"\"" + program + u"\" --relaunch-uninstaller", &result));

  // The copy ran from a new private folder, which became the current folder, with PATH naming ours.
  const String folder = dux::IncludeTrailingDelimiter(dux::FromUtf8(ReadFile(scratch.Path() + u"ended-in.txt")));
  const String copy = folder + dux::FileNamePart(program);
  EXPECT_EQ(result, static_cast<uint32_t>(kExitCancelled));
  EXPECT_TRUE(dux::IsSameOrInsideFolder(folder, TempFolder()));
  EXPECT_NE(folder, TempFolder());
  EXPECT_NE(folder, scratch.Path());
  EXPECT_NE(ReadFile(folder + u"arguments.txt").find(dux::ToUtf8(u"/PATH=\"" + scratch.Path() + u"\\\" /AUTO")),
            std::string::npos);  // the folder's trailing backslash doubled before the closing quote
  EXPECT_EQ(ReadFile(dux::ChangeFileExt(copy, u".dat")), "uninstall data");
  EXPECT_TRUE(dux::FileExists(copy));
  EXPECT_TRUE(test::OnlyAdministratorsMayChange(test::AccessOfSddl(ReadFile(scratch.Path() + u"asked-access.txt"))));
  for (const String& file : {copy, dux::ChangeFileExt(copy, u".dat"), folder + u"arguments.txt"}) dux::RemoveFile(file);
  RemoveDirectoryW(W(folder));
}

TEST(SetupProcessWin, DeletesFilesAndLeavesOtherThingsAlone) {
  ScratchFolder scratch;
  const String plain = scratch.Path() + u"plain.txt";
  const String read_only = scratch.Path() + u"read-only.txt";
  WriteFile(plain, "x");
  WriteFile(read_only, "x");
  dux::SetFileReadOnly(read_only);
  DeleteFileOrScheduleDeletion(plain);
  DeleteFileOrScheduleDeletion(read_only);
  DeleteFileOrScheduleDeletion(scratch.Path() + u"missing.txt");
  DeleteFileOrScheduleDeletion(scratch.Path());  // a folder is no file
  EXPECT_FALSE(dux::FileExists(plain));
  EXPECT_FALSE(dux::FileExists(read_only));
  EXPECT_TRUE(dux::DirectoryExists(scratch.Path()));
}

// A loaded library cannot be deleted but can be renamed: it moves to a "del*.tmp" name in the
// temporary folder, which is marked for deletion at the next restart (that the restart then deletes it is
// tested with the extraction, which restarts its prefix).
TEST(SetupProcessWin, MovesALibraryInUseAsideAndSchedulesItsDeletion) {
  ScratchFolder scratch;
  const String library = scratch.Path() + u"vorn_menu64.dll";
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(CopyFileW(W(dux::win::FromW(system) + u"\\version.dll"), W(library), FALSE));
  dux::win::UniqueHModule loaded(LoadLibraryExW(W(library), nullptr, DONT_RESOLVE_DLL_REFERENCES));
  ASSERT_TRUE(loaded);
  if (DeleteFileW(W(library))) GTEST_SKIP() << "this system deletes libraries in use";

  const String moved = DeleteFileOrScheduleDeletion(library);
  EXPECT_FALSE(dux::FileExists(library));
  ASSERT_TRUE(dux::FileExists(moved)) << dux::ToUtf8(moved);
  EXPECT_EQ(dux::FolderPart(moved), TempFolder());
  EXPECT_TRUE(dux::FileNamePart(moved).starts_with(u"del") && moved.ends_with(u".tmp")) << dux::ToUtf8(moved);
  // A deletion is a pending rename to nothing: the name, its end, and an empty target.
  EXPECT_NE(PendingRenames().find(dux::UpperCase(moved) + String(2, u'\0')), String::npos);
  loaded.reset();
  dux::RemoveFile(moved);
}

TEST(SetupProcessWin, AFileHeldWithoutSharingStaysWithoutAnError) {
  ScratchFolder scratch;
  const String held = scratch.Path() + u"held.txt";
  WriteFile(held, "x");
  dux::win::UniqueHFile handle(CreateFileW(W(held), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle);
  String tried;
  EXPECT_NO_THROW(tried = DeleteFileOrScheduleDeletion(held));
  EXPECT_TRUE(dux::FileExists(held));
  EXPECT_FALSE(tried.empty());
  EXPECT_FALSE(dux::FileExists(tried));  // the temporary name it asked for is gone again
}

}  // namespace
}  // namespace setup

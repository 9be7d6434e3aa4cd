// The destination guard with the system's own resolver and folders: what Wine can show of it. Links that
// Wine 8 cannot make (symbolic links, junctions, DefineDosDevice drives) are tried and skipped, counted,
// where the system does not follow them; tests/e2e/scenarios_destination_guard.sh shows the links Wine
// follows (Unix links in the prefix, a drive of dosdevices).
#include <gtest/gtest.h>
#include <windows.h>

#include "core/setup_destination.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::String;
using dux::win::FromW;
using dux::win::W;

String WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetWindowsDirectoryW(buffer, MAX_PATH);
  return FromW(buffer);
}

String ComputerName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(buffer, &size);
  return FromW(buffer, size);
}

// A new folder in the temporary folder, removed with what the test left in it (links as links).
class Scratch {
 public:
  Scratch() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = FromW(temp) + u"vorn_guard_" + dux::IntToStr(int64_t(GetCurrentProcessId())) + u"\\";
    CreateDirectoryW(W(path_), nullptr);
  }
  ~Scratch() {
    for (const String& link : links_) RemoveDirectoryW(W(link));
    RemoveDirectoryW(W(path_ + u"VORN"));
    RemoveDirectoryW(W(path_));
  }
  const String& Path() const { return path_; }
  void Keep(const String& link) { links_.push_back(link); }

 private:
  String path_;
  std::vector<String> links_;
};

String Judge(const String& path) { return DestinationProblem(path, SystemDestinationFolders(), SystemResolvePath); }

TEST(DestinationWin, OneFolderByEveryNameHasOneIdentity) {
  const String windows = WindowsFolder();
  const auto plain = SystemResolvePath(windows + u"\\System32");
  const auto other = SystemResolvePath(dux::UpperCase(windows) + u"\\.\\system32\\");
  ASSERT_TRUE(plain && other);
  EXPECT_EQ(plain->Identity, other->Identity);
  EXPECT_TRUE(dux::SameText(plain->FinalPath, u"\\\\?\\" + windows + u"\\system32")) << dux::ToUtf8(plain->FinalPath);
  EXPECT_FALSE(SystemResolvePath(windows + u"\\No Such Folder"));
  EXPECT_NE(SystemResolvePath(windows)->Identity, plain->Identity);
}

TEST(DestinationWin, RefusesTheMachinesFolders) {
  Scratch scratch;
  const String windows = WindowsFolder();
  const TDestinationFolders folders = SystemDestinationFolders();
  const struct {
    String path;
    const char16_t* problem;
  } cases[] = {
      {scratch.Path() + u"VORN", u""},
      {folders.ProgramFiles + u"\\VORN", u""},
      {folders.LocalAppData + u"\\Programs\\VORN", u""},
      {windows, kDestSystemFolder},
      {windows + u"\\System32\\x", kDestInsideWindows},
      {windows + u"\\Temp\\VORN", kDestInsideWindows},
      {folders.ProfilesRoot, kDestSystemFolder},
      {folders.Public, kDestSystemFolder},
      {folders.ProgramData, kDestSystemFolder},
      {folders.AppData, kDestSystemFolder},
      {folders.LocalAppData, kDestSystemFolder},
      {folders.Profile, kDestSystemFolder},
      {folders.CommonFiles, kDestSystemFolder},
      {folders.ProgramFilesX86, kDestSystemFolder},
      {String(u"C:\\"), kDestDriveRoot},
      {u"\\\\?\\GLOBALROOT\\??\\" + windows, kDestDevicePath},
      {scratch.Path() + u"VORN:x", kDestStreamName},
      {u"\\\\localhost\\" + windows.substr(0, 1) + u"$\\VORN", kDestAdminShare},
      {u"\\\\" + ComputerName() + u"\\C$\\VORN", kDestAdminShare},
  };
  for (const auto& c : cases) EXPECT_EQ(dux::ToUtf8(Judge(c.path)), dux::ToUtf8(c.problem)) << dux::ToUtf8(c.path);
  EXPECT_FALSE(dux::DirectoryExists(scratch.Path() + u"VORN")) << "judging wrote nothing";
}

// A link, a junction or a substituted drive that leads into the Windows folder is refused as the folder
// itself. Wine 8 makes none of them that it follows: what it cannot make is skipped, and counted.
TEST(DestinationWin, LinksIntoTheWindowsFolderAreRefused) {
  Scratch scratch;
  const String windows = WindowsFolder();
  const auto target = SystemResolvePath(windows);
  ASSERT_TRUE(target);
  std::vector<std::pair<String, String>> made;  // the way in, and what it is
  const String link = scratch.Path() + u"ToWindows";
  if (CreateSymbolicLinkW(W(link), W(windows), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */)) {
    scratch.Keep(link);
    made.push_back({link, u"a symbolic link"});
  }
  wchar_t drive[] = L"Q:";
  for (; drive[0] <= L'Y'; ++drive[0]) {  // a letter no drive has
    const wchar_t root[] = {drive[0], L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) break;
  }
  const bool substituted = drive[0] <= L'Y' && DefineDosDeviceW(0, drive, W(windows));
  if (substituted) made.push_back({FromW(drive) + u"\\", u"a substituted drive"});
  int followed = 0;
  for (const auto& [way, what] : made) {
    const auto resolved = SystemResolvePath(way);
    if (!resolved || !(resolved->Identity == target->Identity)) continue;  // made, but not followed
    ++followed;
    EXPECT_EQ(dux::ToUtf8(Judge(way)), dux::ToUtf8(kDestSystemFolder)) << dux::ToUtf8(what);
    EXPECT_EQ(dux::ToUtf8(Judge(way + u"\\VORN")), dux::ToUtf8(kDestInsideWindows)) << dux::ToUtf8(what);
    EXPECT_EQ(dux::ToUtf8(Judge(way + u"\\System32\\VORN")), dux::ToUtf8(kDestInsideWindows)) << dux::ToUtf8(what);
  }
  if (substituted) DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive, nullptr);
  if (followed == 0) GTEST_SKIP() << "this system follows no link or drive this test can make";
}

}  // namespace
}  // namespace setup

#include "core/setup_destination.h"

#include <gtest/gtest.h>

#include <map>

#include "dux/case_map.h"

namespace setup {
namespace {

TDestinationFolders TestFolders() {
  TDestinationFolders f;
  f.Windows = u"C:\\Windows\\";
  f.ProgramFiles = u"C:\\Program Files\\";
  f.ProgramFilesX86 = u"C:\\Program Files (x86)";
  f.CommonFiles = u"C:\\Program Files\\Common Files";
  f.CommonFilesX86 = u"C:\\Program Files (x86)\\Common Files\\";
  f.ProfilesRoot = u"C:\\Users\\";
  f.Public = u"C:\\Users\\Public";
  f.ProgramData = u"C:\\ProgramData\\";
  f.AppData = u"C:\\Users\\me\\AppData\\Roaming\\";
  f.LocalAppData = u"C:\\Users\\me\\AppData\\Local";
  f.Profile = u"C:\\Users\\me\\";
  f.Desktop = u"C:\\Users\\me\\Desktop\\";
  f.Documents = u"D:\\Data\\Documents\\";
  f.HostNames = {u"WORKSTATION", u"workstation.example.org"};
  return f;
}

TEST(SetupDestination, RefusesByTheText) {
  const TDestinationFolders folders = TestFolders();
  const struct {
    const char16_t* path;
    const char16_t* problem;
  } cases[] = {
      // Folders inside the refused ones, and elsewhere.
      {u"C:\\Program Files\\VORN", u""},
      {u"C:\\Program Files\\VORN\\", u""},
      {u"C:\\Program Files\\Common Files\\VORN", u""},
      {u"C:\\Users\\me\\Desktop\\VORN", u""},
      {u"C:\\Users\\me\\Documents\\VORN", u""},
      {u"C:\\Users\\me\\AppData\\Local\\Programs\\VORN", u""},
      {u"C:\\ProgramData\\VORN", u""},
      {u"C:\\Windows2", u""},
      {u"C:\\Program Files (x86)\\VORN", u""},
      {u"D:\\Data\\Documents\\VORN", u""},
      {u"\\\\server\\share\\VORN", u""},
      {u"\\\\server\\C$\\VORN", u""},  // another machine's
      {u"\\\\localhost\\apps\\VORN", u""},
      {u"\\\\?\\C:\\Apps\\VORN", u""},
      {u"\\\\?\\UNC\\server\\share\\VORN", u""},
      {u"C:/Apps/VORN", u""},
      {u"C:\\Apps\\VORN\\..\\VORN2", u""},
      {u"", u""},  // no destination yet: the page disables Next without a reason
      // Not a full path.
      {u"VORN", kDestNotFullPath},
      {u"\\VORN", kDestNotFullPath},
      {u"C:VORN", kDestNotFullPath},
      {u"C:", kDestNotFullPath},
      {u".\\VORN", kDestNotFullPath},
      {u"..\\VORN", kDestNotFullPath},
      {u"\\\\server", kDestNotFullPath},
      {u" C:\\VORN", kDestNotFullPath},
      // Devices and the object namespace.
      {u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\VORN", kDestDevicePath},
      {u"\\\\?\\globalroot\\??\\C:\\Windows", kDestDevicePath},
      {u"\\\\.\\GLOBALROOT\\Device\\Mup\\x", kDestDevicePath},
      {u"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\VORN", kDestDevicePath},
      {u"\\\\.\\pipe\\VORN", kDestDevicePath},
      {u"\\\\.\\PhysicalDrive0", kDestDevicePath},
      {u"//?/GLOBALROOT/Device/x", kDestDevicePath},
      {u"\\\\?\\VORN", kDestDevicePath},
      // A stream of a folder.
      {u"C:\\VORN:stream", kDestStreamName},
      {u"C:\\Apps\\VORN::$DATA", kDestStreamName},
      {u"D:\\Apps:x\\VORN", kDestStreamName},
      {u"\\\\?\\C:\\Apps\\VORN:x", kDestStreamName},
      // This machine's administrative shares.
      {u"\\\\localhost\\C$\\Windows", kDestAdminShare},
      {u"\\\\LOCALHOST\\d$\\Apps\\VORN", kDestAdminShare},
      {u"\\\\127.0.0.1\\C$\\VORN", kDestAdminShare},
      {u"\\\\127.1.2.3\\ADMIN$\\VORN", kDestAdminShare},
      {u"\\\\workstation\\c$\\Program Files\\VORN", kDestAdminShare},
      {u"\\\\Workstation.Example.Org\\C$\\VORN", kDestAdminShare},
      {u"\\\\?\\UNC\\localhost\\C$\\VORN", kDestAdminShare},
      {u"\\\\[::1]\\C$\\VORN", kDestAdminShare},
      {u"\\\\0--1.ipv6-literal.net\\C$\\VORN", kDestAdminShare},
      // Roots.
      {u"C:\\", kDestDriveRoot},
      {u"d:\\\\", kDestDriveRoot},
      {u"E:/", kDestDriveRoot},
      {u"C:\\VORN\\..", kDestDriveRoot},
      {u"C:\\..\\..", kDestDriveRoot},
      {u"\\\\server\\share\\", kDestDriveRoot},
      {u"\\\\?\\C:\\", kDestDriveRoot},
      // Inside the Windows folder, at any depth.
      {u"C:\\Windows\\VORN", kDestInsideWindows},
      {u"C:\\Windows\\System32\\x", kDestInsideWindows},
      {u"c:\\windows\\system32\\", kDestInsideWindows},
      {u"\\\\?\\C:\\Windows\\Temp\\VORN", kDestInsideWindows},
      {u"C:\\Windows.\\VORN", kDestInsideWindows},
      // The folders themselves, however written.
      {u"C:\\Windows", kDestSystemFolder},
      {u"c:\\WINDOWS\\", kDestSystemFolder},
      {u"C:\\Windows.", kDestSystemFolder},
      {u"C:\\Program Files", kDestSystemFolder},
      {u"C:\\Program Files\\\\", kDestSystemFolder},
      {u"C:\\Program Files (x86)\\", kDestSystemFolder},
      {u"C:\\Program Files\\VORN\\..", kDestSystemFolder},
      {u"C:\\Program Files\\.\\", kDestSystemFolder},
      {u"C:\\Program Files\\Common Files", kDestSystemFolder},
      {u"C:\\Program Files (x86)\\common files", kDestSystemFolder},
      {u"C:\\Users", kDestSystemFolder},
      {u"C:\\Users\\Public\\", kDestSystemFolder},
      {u"C:\\ProgramData", kDestSystemFolder},
      {u"C:\\Users\\me", kDestSystemFolder},
      {u"C:\\Users\\Me\\Desktop", kDestSystemFolder},
      {u"C:\\Users\\me\\Desktop\\VORN\\..\\..\\Desktop", kDestSystemFolder},
      {u"C:/Users/me/Desktop/", kDestSystemFolder},
      {u"d:\\data\\documents", kDestSystemFolder},
      {u"\\\\?\\C:\\Program Files", kDestSystemFolder},
      {u"C:\\Users\\me\\AppData\\Roaming", kDestSystemFolder},
      {u"C:\\Users\\me\\AppData\\Local\\", kDestSystemFolder},
      // Another user's AppData and folders, by their place below the profiles' root.
      {u"C:\\Users\\other\\AppData", kDestSystemFolder},
      {u"C:\\Users\\other\\AppData\\LocalLow", kDestSystemFolder},
      {u"C:\\Users\\other\\Documents", kDestSystemFolder},
      {u"C:\\Users\\other\\AppData\\Local\\VORN", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dux::ToUtf8(DestinationProblem(c.path, folders)), dux::ToUtf8(c.problem)) << dux::ToUtf8(c.path);
  }
}

// A folder the system could not name refuses nothing, and a share's folders are compared as such.
TEST(SetupDestination, UnknownFoldersRefuseNothing) {
  EXPECT_EQ(DestinationProblem(u"C:\\Windows\\System32", {}), u"");
  EXPECT_EQ(DestinationProblem(u"\\\\localhost\\C$\\VORN", {}), kDestAdminShare);  // localhost needs no name
  TDestinationFolders remote;
  remote.Profile = u"\\\\server\\home\\me";
  EXPECT_EQ(DestinationProblem(u"\\\\SERVER\\home\\me\\", remote), kDestSystemFolder);
  EXPECT_EQ(DestinationProblem(u"\\\\server\\home\\me\\VORN", remote), u"");
}

// A disk of a test: each existing path (ignoring case) with what it leads to and the object it is there.
class FakeDisk {
 public:
  // `path` exists and is `object` (another name of it when `final` names another path).
  void Add(const dux::String& path, uint64_t object, const dux::String& final = {}) {
    entries_[Key(path)] = TResolvedPath{final.empty() ? path : final, TFileIdentity{7, object}};
  }
  TPathResolver Resolver() {
    return [this](const dux::String& path) -> std::optional<TResolvedPath> {
      ++calls_;
      const auto it = entries_.find(Key(path));
      if (it == entries_.end()) return std::nullopt;
      return it->second;
    };
  }
  int Calls() const { return calls_; }

 private:
  static std::string Key(dux::String path) {
    while (path.size() > 3 && path.back() == u'\\') path.pop_back();
    return dux::ToUtf8(dux::UpperCase(path));
  }
  std::map<std::string, TResolvedPath> entries_;
  int calls_ = 0;
};

// The machine of the folder tests: the folders of TestFolders, each its own object, and other names of them
// that the text alone cannot tell: a junction and a symbolic link, a substituted drive, a short name, the
// profiles' root seen through a link.
FakeDisk TestDisk() {
  FakeDisk disk;
  disk.Add(u"C:\\", 1);
  disk.Add(u"C:\\Windows", 2);
  disk.Add(u"C:\\Windows\\System32", 3);
  disk.Add(u"C:\\Program Files", 4);
  disk.Add(u"C:\\Program Files (x86)", 5);
  disk.Add(u"C:\\Program Files\\Common Files", 6);
  disk.Add(u"C:\\Program Files (x86)\\Common Files", 7);
  disk.Add(u"C:\\Users", 8);
  disk.Add(u"C:\\Users\\Public", 9);
  disk.Add(u"C:\\ProgramData", 10);
  disk.Add(u"C:\\Users\\me", 11);
  disk.Add(u"C:\\Users\\me\\AppData", 12);
  disk.Add(u"C:\\Users\\me\\AppData\\Roaming", 13);
  disk.Add(u"C:\\Users\\me\\AppData\\Local", 14);
  disk.Add(u"C:\\Users\\me\\Desktop", 15);
  disk.Add(u"C:\\Users\\other", 16);
  disk.Add(u"D:\\", 20);
  disk.Add(u"D:\\Data", 21);
  disk.Add(u"D:\\Data\\Documents", 22);
  disk.Add(u"D:\\Apps", 23);
  disk.Add(u"D:\\Apps\\VORN", 24);
  // Other names.
  disk.Add(u"D:\\Junction", 2, u"\\\\?\\C:\\Windows");  // a junction the system resolves
  disk.Add(u"D:\\WineLink", 2);                         // a link whose final name stays its own
  disk.Add(u"D:\\WineLink\\System32", 3);
  disk.Add(u"D:\\ToRoot", 1, u"\\\\?\\C:\\");
  disk.Add(u"D:\\ToUsers", 8, u"\\\\?\\C:\\Users");
  disk.Add(u"D:\\UsersLink", 8);  // the profiles' root under a name of its own
  disk.Add(u"D:\\UsersLink\\other", 16);
  disk.Add(u"X:\\", 2, u"\\\\?\\C:\\Windows");  // subst X: C:\Windows
  // Wine names a folder by the drive that stands for it: the Windows folder's final path is a root then.
  disk.Add(u"D:\\WinByDrive", 2, u"\\\\?\\Y:\\");
  disk.Add(u"S:\\", 11);  // a drive that leads to a profile, final name its own
  disk.Add(u"C:\\PROGRA~1", 4, u"\\\\?\\C:\\Program Files");
  disk.Add(u"D:\\ProgData", 10);
  disk.Add(u"D:\\Device", 30, u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume9\\x");
  disk.Add(u"M:\\", 40, u"\\\\?\\UNC\\localhost\\C$\\Apps");  // a mapped drive of the administrative share
  return disk;
}

TEST(SetupDestination, JudgesTheFolderThePathLeadsTo) {
  const TDestinationFolders folders = TestFolders();
  FakeDisk disk = TestDisk();
  const struct {
    const char16_t* path;
    const char16_t* problem;
  } cases[] = {
      {u"D:\\Apps\\VORN", u""},
      {u"D:\\Apps\\VORN\\New\\Deeper", u""},
      {u"D:\\Junction\\VORN", kDestInsideWindows},
      {u"D:\\Junction", kDestSystemFolder},
      {u"D:\\WineLink\\VORN", kDestInsideWindows},
      {u"D:\\WineLink\\System32\\x\\y", kDestInsideWindows},
      {u"D:\\WineLink", kDestSystemFolder},
      {u"X:\\VORN", kDestInsideWindows},
      {u"X:\\System32\\VORN", kDestInsideWindows},
      {u"D:\\WinByDrive", kDestSystemFolder},
      {u"D:\\WinByDrive\\VORN", kDestInsideWindows},
      {u"D:\\ToRoot", kDestDriveRoot},
      {u"D:\\ToRoot\\VORN", u""},
      {u"D:\\ToUsers", kDestSystemFolder},
      {u"D:\\ToUsers\\me", kDestSystemFolder},
      {u"D:\\ToUsers\\me\\AppData\\Roaming", kDestSystemFolder},
      {u"D:\\ToUsers\\me\\AppData\\Roaming\\VORN", u""},
      {u"D:\\ToUsers\\VORN", u""},  // a folder that does not exist yet is no profile
      {u"D:\\UsersLink\\other", kDestSystemFolder},
      {u"D:\\UsersLink\\other\\AppData\\Local", kDestSystemFolder},
      {u"D:\\UsersLink\\other\\VORN", u""},
      {u"D:\\UsersLink", kDestSystemFolder},
      {u"S:\\AppData", kDestSystemFolder},  // the profile is known by its identity
      {u"C:\\PROGRA~1", kDestSystemFolder},
      {u"C:\\PROGRA~1\\VORN", u""},
      {u"D:\\ProgData", kDestSystemFolder},
      {u"D:\\ProgData\\VORN", u""},
      {u"D:\\Device\\VORN", kDestDevicePath},
      {u"M:\\VORN", kDestAdminShare},
      {u"Q:\\VORN", u""},  // no such drive: nothing to judge, nothing will be written
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dux::ToUtf8(DestinationProblem(c.path, folders, disk.Resolver())), dux::ToUtf8(c.problem))
        << dux::ToUtf8(c.path);
  }
}

// The text decides before anything is opened: a device path or a stream never reaches the system.
TEST(SetupDestination, RefusedTextIsNeverOpened) {
  FakeDisk disk = TestDisk();
  for (const char16_t* path : {u"\\\\?\\GLOBALROOT\\Device\\x", u"C:\\VORN:x", u"\\\\localhost\\C$\\VORN", u"VORN"}) {
    EXPECT_NE(DestinationProblem(path, TestFolders(), disk.Resolver()), u"") << dux::ToUtf8(path);
  }
  EXPECT_EQ(disk.Calls(), 0);
}

}  // namespace
}  // namespace setup

#include "core/setup_destination.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

const TDestinationFolders kFolders{u"C:\\Windows\\",   u"C:\\Program Files\\",      u"C:\\Program Files (x86)",
                                   u"C:\\Users\\me\\", u"C:\\Users\\me\\Desktop\\", u"D:\\Data\\Documents\\"};

TEST(SetupDestination, RefusesRootsSystemFoldersAndPartialPaths) {
  const struct {
    const char16_t* path;
    const char16_t* problem;
  } cases[] = {
      // Folders inside the refused ones, and elsewhere.
      {u"C:\\Program Files\\VORN", u""},
      {u"C:\\Program Files\\VORN\\", u""},
      {u"C:\\Users\\me\\Desktop\\VORN", u""},
      {u"C:\\Users\\me\\Documents", u""},  // the documents are elsewhere on this machine
      {u"C:\\Windows2", u""},
      {u"C:\\Program Files (x86)\\VORN", u""},
      {u"D:\\Data\\Documents\\VORN", u""},
      {u"\\\\server\\share\\VORN", u""},
      {u"\\\\?\\C:\\Apps\\VORN", u""},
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
      // Roots.
      {u"C:\\", kDestDriveRoot},
      {u"d:\\\\", kDestDriveRoot},
      {u"E:/", kDestDriveRoot},
      {u"C:\\VORN\\..", kDestDriveRoot},
      {u"C:\\..\\..", kDestDriveRoot},
      {u"\\\\server\\share\\", kDestDriveRoot},
      {u"\\\\?\\C:\\", kDestDriveRoot},
      // The folders themselves, however written.
      {u"C:\\Windows", kDestSystemFolder},
      {u"c:\\WINDOWS\\", kDestSystemFolder},
      {u"C:\\Windows.", kDestSystemFolder},
      {u"C:\\Program Files", kDestSystemFolder},
      {u"C:\\Program Files\\\\", kDestSystemFolder},
      {u"C:\\Program Files (x86)\\", kDestSystemFolder},
      {u"C:\\Program Files\\VORN\\..", kDestSystemFolder},
      {u"C:\\Program Files\\.\\", kDestSystemFolder},
      {u"C:\\Users\\me", kDestSystemFolder},
      {u"C:\\Users\\Me\\Desktop", kDestSystemFolder},
      {u"C:\\Users\\me\\Desktop\\VORN\\..\\..\\Desktop", kDestSystemFolder},
      {u"C:/Users/me/Desktop/", kDestSystemFolder},
      {u"d:\\data\\documents", kDestSystemFolder},
      {u"\\\\?\\C:\\Windows", kDestSystemFolder},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dux::ToUtf8(DestinationProblem(c.path, kFolders)), dux::ToUtf8(c.problem)) << dux::ToUtf8(c.path);
  }
}

// A folder the system could not name refuses nothing, and a share's folders are compared as such.
TEST(SetupDestination, UnknownFoldersRefuseNothing) {
  EXPECT_EQ(DestinationProblem(u"C:\\Windows", {}), u"");
  TDestinationFolders remote;
  remote.Profile = u"\\\\server\\home\\me";
  EXPECT_EQ(DestinationProblem(u"\\\\SERVER\\home\\me\\", remote), kDestSystemFolder);
  EXPECT_EQ(DestinationProblem(u"\\\\server\\home\\me\\VORN", remote), u"");
}

}  // namespace
}  // namespace setup

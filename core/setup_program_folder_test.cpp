#include "core/setup_program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/setup_errors.h"
#include "dux/file_system.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() : root_(fs::temp_directory_path() / ("vorn_folder_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // A path below the scratch folder, written with slashes, in the system's own delimiters.
  dux::String Path(const std::string& relative) const {
    return dux::FromUtf8((root_ / fs::path(relative).make_preferred()).string());
  }
  // The same with a trailing delimiter, as folders are answered.
  dux::String Folder(const std::string& relative) const {
    return Path(relative) + char16_t(fs::path::preferred_separator);
  }

 private:
  fs::path root_;
};

// Every folder the installer makes for the program asks for Program Files' rights, outermost first; the
// folders that were there are left as they are.
TEST(ProgramFolder, CreatesEachMissingFolderWithProgramFilesRights) {
  Scratch scratch;
  fs::create_directories(dux::ToUtf8(scratch.Path("Apps")));
  std::vector<dux::String> asked;
  const auto create = [&](const dux::String& folder, dux::StringView access) {
    EXPECT_EQ(access, kProgramFolderAccess) << dux::ToUtf8(folder);
    asked.push_back(folder);
    return SystemCreateFolder(folder, access);
  };
  const std::vector<dux::String> created =
      CreateProgramFolder(scratch.Path("Apps/Media/VORN"), kProgramFolderAccess, create);
  const std::vector<dux::String> expected{scratch.Folder("Apps/Media"), scratch.Folder("Apps/Media/VORN")};
  EXPECT_EQ(created, expected);
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(dux::DirectoryExists(scratch.Path("Apps/Media/VORN")));
  EXPECT_TRUE(CreateProgramFolder(scratch.Folder("Apps/Media/VORN"), kProgramFolderAccess, create).empty());

  // What the run left in them keeps them; empty ones go, innermost first.
  fs::create_directories(dux::ToUtf8(scratch.Path("Apps/Media/VORN/Skins")));
  RemoveCreatedFolders(created);
  EXPECT_TRUE(dux::DirectoryExists(scratch.Path("Apps/Media/VORN")));
  fs::remove(dux::ToUtf8(scratch.Path("Apps/Media/VORN/Skins")));
  RemoveCreatedFolders(created);
  EXPECT_FALSE(dux::DirectoryExists(scratch.Path("Apps/Media")));
  EXPECT_TRUE(dux::DirectoryExists(scratch.Path("Apps")));
}

// A folder that cannot be made ends the run with its name, and takes back the parents made for it.
TEST(ProgramFolder, FailureNamesTheFolderAndTakesBackItsParents) {
  Scratch scratch;
  const dux::String refused = scratch.Folder("Apps/VORN");
  const auto create = [&](const dux::String& folder, dux::StringView access) {
    return folder != refused && SystemCreateFolder(folder, access);
  };
  try {
    CreateProgramFolder(scratch.Path("Apps/VORN"), kProgramFolderAccess, create);
    ADD_FAILURE() << "no failure";
  } catch (const EInstallerInstallError& e) {
    EXPECT_NE(e.Message().find(u"\"" + refused + u"\""), dux::String::npos) << dux::ToUtf8(e.Message());
  }
  EXPECT_FALSE(dux::DirectoryExists(scratch.Path("Apps")));
}

// Inside Program Files a new folder takes the folder's own rights, as every program there does; elsewhere it
// asks for them.
TEST(ProgramFolder, RightsAskedForInsideAndOutsideProgramFiles) {
  const std::vector<dux::String> programFiles{u"C:\\Program Files\\", u"C:\\Program Files (x86)\\"};
  EXPECT_EQ(ProgramFolderAccess(u"C:\\Program Files\\VORN\\", programFiles), u"");
  EXPECT_EQ(ProgramFolderAccess(u"c:\\program files (x86)\\Media\\VORN", programFiles), u"");
  EXPECT_EQ(ProgramFolderAccess(u"C:\\VORN\\", programFiles), kProgramFolderAccess);
  EXPECT_EQ(ProgramFolderAccess(u"C:\\Program Files2\\VORN\\", programFiles), kProgramFolderAccess);
  EXPECT_EQ(ProgramFolderAccess(u"D:\\Apps\\VORN\\", {}), kProgramFolderAccess);
}

TEST(ProgramFolder, WhoMayChangeAFolder) {
  const dux::String admins = u"S-1-5-32-544", system = u"S-1-5-18", users = u"S-1-5-32-545",
                    authenticated = u"S-1-5-11", me = u"S-1-5-21-1-2-3-1001", creator = u"S-1-3-0";
  const dux::String installer = u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  constexpr uint32_t kFull = 0x1f01ff, kReadRun = 0x1200a9, kModify = 0x1301bf, kAddFile = 0x2, kAddFolder = 0x4,
                     kGenericAll = 0x10000000, kWriteDac = 0x40000;
  const struct {
    const char* what;
    TFolderAccessList list;
    bool open;
  } cases[] = {
      {"Program Files' rights", {admins, false, {{system, kFull}, {admins, kFull}, {users, kReadRun}}}, false},
      {"also TrustedInstaller", {installer, false, {{installer, kFull}, {admins, kFull}, {users, kReadRun}}}, false},
      {"a drive root's: users add folders", {admins, false, {{admins, kFull}, {authenticated, kAddFolder}}}, true},
      {"users add files", {admins, false, {{admins, kFull}, {users, kAddFile}}}, true},
      {"authenticated users modify", {system, false, {{system, kFull}, {authenticated, kModify}}}, true},
      {"a user's own folder", {me, false, {{me, kFull}, {admins, kFull}}}, true},
      {"owned by a user, who may change its rights", {me, false, {{admins, kFull}, {users, kReadRun}}}, true},
      {"a user may change its rights", {admins, false, {{admins, kFull}, {me, kWriteDac}}}, true},
      {"generic rights for users", {admins, false, {{users, kGenericAll}}}, true},
      {"only for what is created inside", {admins, false, {{admins, kFull}, {creator, kGenericAll, true}}}, false},
      {"no access list", {admins, true, {}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(LetsNonAdministratorsChange(c.list), c.open) << c.what;
}

}  // namespace
}  // namespace setup

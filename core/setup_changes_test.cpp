#include "core/setup_changes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/setup_errors.h"
#include "core/setup_rollback.h"
#include "dux/file_system.h"

// Native: the links are the file system's symbolic links (the Windows build's runtime cannot make them).
#ifndef _WIN32
namespace setup {
namespace {

namespace fs = std::filesystem;

// dest/ is the destination, sys/one.dll the one system file a run may change; outside/ is the user's.
// dest/linked is a link to outside/, dest/alias.txt a link to outside/secret.txt.
class Scratch {
 public:
  Scratch() : root_(fs::temp_directory_path() / ("vorn_changes_" + std::to_string(std::random_device{}()))) {
    for (const char* file : {"dest/a.txt", "dest/sub/b.txt", "outside/secret.txt", "sys/one.dll", "sys/other.dll"})
      Write(file);
    fs::create_directory_symlink(root_ / "outside", root_ / "dest/linked");
    fs::create_directory_symlink(root_ / "outside", root_ / "dest/sub/linked");
    fs::create_symlink(root_ / "outside/secret.txt", root_ / "dest/alias.txt");
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Write(const std::string& relative) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << relative;
  }
  String Path(const std::string& relative) const { return dux::FromUtf8((root_ / relative).string()); }
  bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(root_ / relative)); }
  TChangePlaces Places() const {
    TChangePlaces places;
    places.Dest = Path("dest") + u"/";
    places.Folders = {places.Dest};
    places.Files = {Path("sys/one.dll")};
    places.Keys = {u"HKLM\\Uninstall\\VORN"};
    return places;
  }

 private:
  fs::path root_;
};

TEST(TSetupChanges, OnlyInsideThePlacesAndNeverThroughALink) {
  Scratch scratch;
  TSetupChanges changes(scratch.Places());
  const struct {
    const char* path;
    bool allowed;
  } cases[] = {
      {"dest/a.txt", true},
      {"dest/sub/new/c.txt", true},  // not there yet
      {"dest", true},
      {"sys/one.dll", true},
      {"sys/other.dll", false},
      {"outside/secret.txt", false},
      {"dest/../outside/secret.txt", false},
      {"dest/linked/secret.txt", false},  // a link on the way
      {"dest/sub/linked/secret.txt", false},
      {"dest/linked", false},  // the link itself
      {"dest/alias.txt", false},
      {"destination/a.txt", false},  // a name that only begins like the destination
  };
  for (const auto& c : cases) EXPECT_EQ(changes.Problem(scratch.Path(c.path)).empty(), c.allowed) << c.path;
}

// With a record and without: what the door refuses stays untouched, what it allows goes (moved aside into
// the record, or deleted), and a refused write raises before anything changed.
TEST(TSetupChanges, RefusedChangesLeaveEverythingAsItWas) {
  for (const bool withRecord : {false, true}) {
    SCOPED_TRACE(withRecord ? "with a record" : "without a record");
    Scratch scratch;
    TSetupChanges changes(scratch.Places());
    std::unique_ptr<TSetupRollback> record;
    if (withRecord) record = TSetupRollback::Begin(scratch.Path("dest") + u"/");
    changes.SetRecord(record.get());
    EXPECT_EQ(changes.KeepsRecord(), withRecord);

    EXPECT_FALSE(changes.Remove(scratch.Path("dest/linked/secret.txt")));
    EXPECT_FALSE(changes.Remove(scratch.Path("dest/alias.txt")));
    EXPECT_FALSE(changes.Remove(scratch.Path("outside/secret.txt")));
    EXPECT_TRUE(scratch.Exists("outside/secret.txt"));
    EXPECT_TRUE(scratch.Exists("dest/alias.txt"));
    EXPECT_THROW(changes.BeforeWrite(scratch.Path("dest/linked/new.txt")), EInstallerInstallError);
    EXPECT_THROW(changes.BeforeWrite(scratch.Path("outside/new.txt")), EInstallerInstallError);
    EXPECT_THROW(changes.CreateFolder(scratch.Path("dest/linked/new/")), EInstallerInstallError);
    EXPECT_THROW(changes.Rename(scratch.Path("dest/a.txt"), scratch.Path("outside/a.txt")), EInstallerInstallError);
    EXPECT_THROW(changes.BeforeKeyChange(u"HKLM\\Run"), EInstallerInstallError);
    EXPECT_THROW(changes.BeforeKeyChange(u"HKLM\\Uninstall\\VORNX"), EInstallerInstallError);
    changes.BeforeKeyChange(u"HKLM\\Uninstall\\VORN");
    EXPECT_TRUE(scratch.Exists("dest/a.txt"));

    // A whole folder: its own files go, the link in it stays and what it points to is untouched.
    EXPECT_FALSE(changes.RemoveFolder(scratch.Path("dest/sub"), false));
    EXPECT_FALSE(scratch.Exists("dest/sub/b.txt"));
    EXPECT_TRUE(scratch.Exists("dest/sub/linked"));
    EXPECT_TRUE(scratch.Exists("outside/secret.txt"));
    // The link alone as a folder: removed as a link without a record, which could not bring it back.
    EXPECT_EQ(changes.RemoveFolder(scratch.Path("dest/linked"), false), !withRecord);
    EXPECT_EQ(scratch.Exists("dest/linked"), withRecord);
    EXPECT_TRUE(scratch.Exists("outside/secret.txt"));

    EXPECT_TRUE(changes.Remove(scratch.Path("dest/a.txt")));
    EXPECT_TRUE(changes.Remove(scratch.Path("sys/one.dll")));
    EXPECT_FALSE(scratch.Exists("dest/a.txt"));
    if (record) {
      changes.SetRecord(nullptr);
      record->Undo();
      EXPECT_TRUE(scratch.Exists("dest/a.txt"));  // it was moved aside, not deleted
      EXPECT_TRUE(scratch.Exists("sys/one.dll"));
      EXPECT_TRUE(scratch.Exists("dest/sub/b.txt"));
    }
  }
}

}  // namespace
}  // namespace setup
#endif

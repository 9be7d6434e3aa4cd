/*
 * Tests the file-system helpers in a scratch folder built with std::filesystem. The tests cover
 * folder creation with missing parents and failures where a file stands, and FileSize on files,
 * folders and missing names. They also cover ReadFolderItems with and without a trailing
 * delimiter. A native-only test checks that links, dangling links and FIFOs are flagged.
 */
#include "dux/file_system.h"

#include <gtest/gtest.h>

#include "dux/path.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace dux {
namespace {

namespace fs = std::filesystem;

// A fresh folder below the temporary folder, in the build's path form, removed at the end.
class ScratchFolder {
 public:
  // A random suffix keeps runs from sharing one folder.
  ScratchFolder() : root_(fs::temp_directory_path() / ("dux_fs_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code error;
    // The error_code overload keeps a failed cleanup from throwing inside a destructor.
    fs::remove_all(root_, error);
  }
  // `relative` uses '/'; the result the build's own delimiter.
  String Path(const std::string& relative) const { return (root_ / fs::path(relative).make_preferred()).u16string(); }

 private:
  fs::path root_;
};

TEST(FileSystem, ForceDirectoriesCreatesMissingParents) {
  ScratchFolder scratch;
  EXPECT_TRUE(ForceDirectories(scratch.Path("a/b/c")));
  EXPECT_TRUE(DirectoryExists(scratch.Path("a/b/c")));
  // A trailing delimiter must not stop creation.
  EXPECT_TRUE(ForceDirectories(IncludeTrailingDelimiter(scratch.Path("a/d"))));
  EXPECT_TRUE(DirectoryExists(scratch.Path("a/d")));
  // An existing folder still reports true.
  EXPECT_TRUE(ForceDirectories(scratch.Path("a/b")));  // already there
}

TEST(FileSystem, ForceDirectoriesFailsWhereAFileStands) {
  ScratchFolder scratch;
  std::ofstream(fs::path(scratch.Path("file"))) << "x";
  // A file in the place of the folder gives false.
  EXPECT_FALSE(ForceDirectories(scratch.Path("file")));
  // A parent that is a file cannot hold a folder.
  EXPECT_FALSE(ForceDirectories(scratch.Path("file/sub")));
  // An empty path fails rather than meaning the current folder.
  EXPECT_FALSE(ForceDirectories(u""));
}

TEST(FileSystem, FileSizeOfFilesOnly) {
  ScratchFolder scratch;
  std::ofstream(fs::path(scratch.Path("five")), std::ios::binary) << "12345";
  // An empty file has size 0, as do a folder and a missing name below, so all three are checked.
  std::ofstream(fs::path(scratch.Path("empty")), std::ios::binary);
  fs::create_directories(fs::path(scratch.Path("folder")));
  EXPECT_EQ(FileSize(scratch.Path("five")), 5);
  EXPECT_EQ(FileSize(scratch.Path("empty")), 0);
  EXPECT_EQ(FileSize(scratch.Path("folder")), 0);
  EXPECT_EQ(FileSize(scratch.Path("missing")), 0);
}

std::vector<TFolderItem> SortedItems(const String& folder) {
  std::vector<TFolderItem> items = ReadFolderItems(folder);
  // The file system gives no fixed order, so the test sorts by name before indexing.
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  return items;
}

TEST(FileSystem, ReadFolderItemsTellsFoldersFromFiles) {
  ScratchFolder scratch;
  ForceDirectories(scratch.Path("p/sub"));
  std::ofstream(fs::path(scratch.Path("p/f.txt"))) << "x";
  // The listing must be the same with and without a trailing delimiter.
  for (const String& folder : {scratch.Path("p"), IncludeTrailingDelimiter(scratch.Path("p"))}) {
    const std::vector<TFolderItem> items = SortedItems(folder);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Name, u"f.txt");
    EXPECT_FALSE(items[0].Folder);
    EXPECT_EQ(items[1].Name, u"sub");
    EXPECT_TRUE(items[1].Folder);
    // Plain files and folders carry none of the other flags.
    for (const TFolderItem& item : items) EXPECT_FALSE(item.Link || item.System || item.Special);
  }
  // An unreadable folder gives an empty list and raises nothing.
  EXPECT_TRUE(ReadFolderItems(scratch.Path("missing")).empty());
}

#ifndef _WIN32
TEST(FileSystem, ReadFolderItemsMarksLinksAndSpecialFiles) {
  ScratchFolder scratch;
  ForceDirectories(scratch.Path("p/sub"));
  // The link names its target by an absolute path.
  fs::create_directory_symlink(fs::path(scratch.Path("p/sub")), fs::path(scratch.Path("p/to_sub")));
  // The target never exists, so the link dangles.
  fs::create_symlink(fs::path(scratch.Path("p/missing")), fs::path(scratch.Path("p/dangling")));
  // A FIFO stands for the special files a walk must not read.
  ASSERT_EQ(::mkfifo(ToUtf8(scratch.Path("p/pipe")).c_str(), 0600), 0);
  const std::vector<TFolderItem> items = SortedItems(scratch.Path("p"));
  // Sorted: dangling, pipe, sub, to_sub; "sub" at index 2 is the plain folder already covered
  // above.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Name, u"dangling");
  // A dangling link cannot resolve to a folder, so only Link is set.
  EXPECT_TRUE(items[0].Link && !items[0].Folder);
  EXPECT_EQ(items[1].Name, u"pipe");
  EXPECT_TRUE(items[1].Special && !items[1].Folder && !items[1].Link);
  EXPECT_EQ(items[3].Name, u"to_sub");
  EXPECT_TRUE(items[3].Link && items[3].Folder);
}
#endif

}  // namespace
}  // namespace dux

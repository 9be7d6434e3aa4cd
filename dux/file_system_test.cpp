#include "dux/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace dux {
namespace {

namespace fs = std::filesystem;

// A fresh folder below the temporary folder, in the build's path form, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() : root_(fs::temp_directory_path() / ("dux_fs_" + std::to_string(std::random_device{}()))) {
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(root_, error);
  }
  // `relative` uses '/'; the result the build's own delimiter.
  String Path(const std::string& relative) const { return (root_ / fs::path(relative).make_preferred()).u16string(); }

 private:
  fs::path root_;
};

TEST(FileSystem, IncludeTrailingDelimiterKeepsThePathsOwnKind) {
  const struct {
    const char16_t* folder;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\P", u"C:\\P\\"},     {u"C:\\P\\", u"C:\\P\\"}, {u"/tmp/p", u"/tmp/p/"}, {u"/tmp/p/", u"/tmp/p/"},
      {u"C:/P\\x", u"C:/P\\x\\"}, {u"p", u"p\\"},           {u"p\\", u"p\\"},        {u"", u"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludeTrailingDelimiter(c.folder), c.expected) << ToUtf8(c.folder);
}

TEST(FileSystem, ForceDirectoriesCreatesMissingParents) {
  ScratchFolder scratch;
  EXPECT_TRUE(ForceDirectories(scratch.Path("a/b/c")));
  EXPECT_TRUE(DirectoryExists(scratch.Path("a/b/c")));
  EXPECT_TRUE(ForceDirectories(IncludeTrailingDelimiter(scratch.Path("a/d"))));
  EXPECT_TRUE(DirectoryExists(scratch.Path("a/d")));
  EXPECT_TRUE(ForceDirectories(scratch.Path("a/b")));  // already there
}

TEST(FileSystem, ForceDirectoriesFailsWhereAFileStands) {
  ScratchFolder scratch;
  std::ofstream(fs::path(scratch.Path("file"))) << "x";
  EXPECT_FALSE(ForceDirectories(scratch.Path("file")));
  EXPECT_FALSE(ForceDirectories(scratch.Path("file/sub")));
  EXPECT_FALSE(ForceDirectories(u""));
}

}  // namespace
}  // namespace dux

/*
 * Implements the file-system helpers natively with stat, lstat, chmod and std::filesystem, passing
 * paths as UTF-8. Failures come back as false, 0 or an empty list. FileModifiedTime is the one
 * that raises. Calls that must see a link itself and not its target first strip trailing slashes
 * through PathOf.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/format.h"

namespace dux {
namespace {

namespace fs = std::filesystem;

// Strips trailing slashes but keeps a lone "/". With "link/" the system would resolve the link,
// while "link" names the link itself.
fs::path PathOf(const String& path) {
  String p = path;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  return fs::path(ToUtf8(p));
}

}  // namespace

// The code round-trips through uint32_t back to the errno int that strerror expects.
String SysErrorMessage(uint32_t code) { return FromUtf8(std::strerror(int(code))); }
uint32_t LastErrorCode() { return uint32_t(errno); }

bool FileExists(const String& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts; folders and devices do not.
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

bool DirectoryExists(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& folder) {
  const fs::path path = PathOf(folder);
  std::error_code error;
  // Its error is not checked; the result below is whether a folder stands afterwards.
  fs::create_directories(path, error);
  // A file in the way, or an empty path, gives false.
  return fs::is_directory(path, error);
}

bool ClearFileAttributes(const String& path) {
  struct stat st {};
  const std::string p = ToUtf8(path);
  if (::stat(p.c_str(), &st) != 0) return false;
  // Adds only the owner's write bit; the other mode bits stay as they were.
  return ::chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool IsFileReadOnly(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetFileReadOnly(const String& path) {
  struct stat st {};
  const std::string p = ToUtf8(path);
  if (::stat(p.c_str(), &st) != 0) return false;
  // Clears the write bits of owner, group and others, so nobody keeps write permission.
  return ::chmod(p.c_str(), st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool RemoveFile(const String& path) { return ::unlink(ToUtf8(path).c_str()) == 0; }

bool CopyFileReplacing(const String& source, const String& target) {
  std::error_code error;
  // Makes a read-only target writable so the copy can replace it. When no target exists this fails
  // harmlessly, and copy_file overwrites the error.
  fs::permissions(PathOf(target), fs::perms::owner_write, fs::perm_options::add, error);
  return fs::copy_file(PathOf(source), PathOf(target), fs::copy_options::overwrite_existing, error);
}

bool RemoveEmptyFolder(const String& folder) {
  const std::string path = PathOf(folder).string();
  struct stat st {};
  // lstat does not follow the link, so a link to a folder is unlinked and its target kept; rmdir
  // would refuse a link.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
  return ::rmdir(path.c_str()) == 0;
}

bool IsLink(const String& path) {
  struct stat st {};
  return ::lstat(PathOf(path).string().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int64_t FileModifiedTime(const String& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0)
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {path, SysErrorMessage(uint32_t(errno))}));
  return int64_t(st.st_mtime);
}

std::vector<TFolderItem> ReadFolderItems(const String& folder) {
  std::vector<TFolderItem> items;
  std::error_code error;
  // The loop stops at the first error, so a folder that fails partway returns the entries read so
  // far.
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    TFolderItem item;
    item.Name = FromUtf8(it->path().filename().string());
    std::error_code e;
    item.Link = it->is_symlink(e);
    // A link is a Folder only when its target is one, so a dangling link is neither.
    item.Folder = item.Link ? fs::is_directory(it->path(), e) : it->is_directory(e);
    // Anything that is not a link, folder or regular file, such as a FIFO, counts as Special.
    item.Special = !item.Link && !item.Folder && !it->is_regular_file(e);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace dux

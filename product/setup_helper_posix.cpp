/*
 * Provides the POSIX file primitives used by the folder operations: replacing a file, removing an
 * empty folder or a link, and detecting links. PathOf strips trailing slashes but keeps a lone
 * "/", so that lstat examines a link itself rather than the folder it points to.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "product/setup_helper.h"

namespace setup::vorn {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const String& path) {
  String p = path;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  return fs::path(dux::ToUtf8(p));
}

}  // namespace

bool CopyFileReplacing(const String& source, const String& target) {
  std::error_code error;
  // Adds owner write so that a read-only target can be overwritten; the error is ignored because
  // the target may not exist yet.
  fs::permissions(PathOf(target), fs::perms::owner_write, fs::perm_options::add, error);
  return fs::copy_file(PathOf(source), PathOf(target), fs::copy_options::overwrite_existing, error);
}

bool RemoveEmptyFolder(const String& folder) {
  const std::string path = PathOf(folder).string();
  struct stat st {};
  // A link is unlinked, never removed through rmdir, so its target folder stays.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
  return ::rmdir(path.c_str()) == 0;
}

bool IsLink(const String& path) {
  struct stat st {};
  return ::lstat(PathOf(path).string().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace setup::vorn

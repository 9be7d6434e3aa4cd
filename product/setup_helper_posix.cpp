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

std::vector<TFolderItem> ReadFolderItems(const String& folder) {
  std::vector<TFolderItem> items;
  std::error_code error;
  for (fs::directory_iterator it(PathOf(folder), error), end; !error && it != end; it.increment(error)) {
    TFolderItem item;
    item.Name = dux::FromUtf8(it->path().filename().string());
    std::error_code e;
    item.Link = it->is_symlink(e);
    item.Folder = item.Link ? fs::is_directory(it->path(), e) : it->is_directory(e);
    items.push_back(std::move(item));
  }
  return items;
}

bool CopyFileReplacing(const String& source, const String& target) {
  std::error_code error;
  fs::permissions(PathOf(target), fs::perms::owner_write, fs::perm_options::add, error);
  return fs::copy_file(PathOf(source), PathOf(target), fs::copy_options::overwrite_existing, error);
}

bool RemoveEmptyFolder(const String& folder) {
  const std::string path = PathOf(folder).string();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0;
  return ::rmdir(path.c_str()) == 0;
}

bool IsLink(const String& path) {
  struct stat st {};
  return ::lstat(PathOf(path).string().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace setup::vorn

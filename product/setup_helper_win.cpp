#include <windows.h>

#include "dux/file_system.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/setup_helper.h"

namespace setup::vorn {
namespace {

using dux::win::W;

String WithoutTrailingDelimiter(const String& path) {
  String result = path;
  while (result.size() > 3 && (result.back() == u'\\' || result.back() == u'/')) result.pop_back();
  return result;
}

}  // namespace

std::vector<TFolderItem> ReadFolderItems(const String& folder) {
  std::vector<TFolderItem> items;
  WIN32_FIND_DATAW data;
  dux::win::UniqueHFind find(FindFirstFileW(W(dux::SystemPath(dux::IncludeTrailingDelimiter(folder) + u"*")), &data));
  if (!find) return items;
  do {
    TFolderItem item;
    item.Name = dux::win::FromW(data.cFileName);
    if (item.Name == u"." || item.Name == u"..") continue;
    item.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.System = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    item.Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    items.push_back(std::move(item));
  } while (FindNextFileW(find.get(), &data));
  return items;
}

bool CopyFileReplacing(const String& source, const String& target) {
  if (dux::FileExists(target)) dux::ClearFileAttributes(target);
  return CopyFileW(W(dux::SystemPath(source)), W(dux::SystemPath(target)), FALSE) != 0;
}

bool RemoveEmptyFolder(const String& folder) {
  return RemoveDirectoryW(W(dux::SystemPath(WithoutTrailingDelimiter(folder)))) != 0;
}

bool IsLink(const String& path) {
  const DWORD attributes = GetFileAttributesW(W(dux::SystemPath(WithoutTrailingDelimiter(path))));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace setup::vorn

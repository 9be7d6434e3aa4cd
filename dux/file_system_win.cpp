/*
 * Implements the file-system helpers with Win32 calls, passing each path through SystemPath so
 * long paths get the "\\?\" form. Most queries read attributes with GetFileAttributesW or
 * GetFileAttributesExW and report failure as false or 0. ForceDirectories recurses up to the first
 * parent that exists or to a drive or server root, then creates folders on the way back.
 * SysErrorMessage turns codes into text for the errors that FileModifiedTime raises.
 */
#include <windows.h>

#include "dux/exception.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace dux {
namespace {

using win::W;

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be reached, which each caller checks.
DWORD Attributes(const String& path) { return GetFileAttributesW(W(SystemPath(path))); }

// A root such as "C:\" keeps its delimiter.
String WithoutTrailingDelimiter(const String& path) {
  String result = path;
  while (result.size() > 3 && (result.back() == u'\\' || result.back() == u'/')) result.pop_back();
  return result;
}

}  // namespace

String SysErrorMessage(uint32_t code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its pointer in `text`, which
  // LocalFree releases below.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  String message;
  if (n != 0 && text) message.assign(reinterpret_cast<const char16_t*>(text), n);
  LocalFree(text);
  // System messages end in a line break, which would break the "%s" sentences they go into.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
    message.pop_back();
  // An unknown code still yields a message: "System error " followed by the number.
  if (message.empty()) message = u"System error " + IntToStr(code);
  return message;
}

uint32_t LastErrorCode() { return GetLastError(); }

bool FileExists(const String& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSize(const String& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(W(SystemPath(path)), GetFileExInfoStandard, &data)) return 0;
  // The size comes from the directory entry in two 32-bit halves, so no handle is opened.
  return int64_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
}

bool DirectoryExists(const String& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const String& folder) {
  const String path = WithoutTrailingDelimiter(folder);
  // An empty path gives false and an existing folder gives true, both without creating anything.
  if (path.empty() || DirectoryExists(path)) return !path.empty();
  const size_t cut = path.find_last_of(u"\\/");
  // A drive ("C:") or the server part of a network path is no folder to create: the parent walk ends.
  if (cut != String::npos && cut > 0 && path[cut - 1] != u':' && path[cut - 1] != u'\\' &&
      !ForceDirectories(path.substr(0, cut)))
    return false;
  // Creation can fail because the folder appeared in the meantime; it counts as success as long as
  // a folder stands afterwards.
  return CreateDirectoryW(W(SystemPath(path)), nullptr) || DirectoryExists(path);
}

bool ClearFileAttributes(const String& path) {
  // FILE_ATTRIBUTE_NORMAL replaces every attribute, read-only included.
  return SetFileAttributesW(W(SystemPath(path)), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool IsFileReadOnly(const String& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool SetFileReadOnly(const String& path) {
  const DWORD a = Attributes(path);
  // The read-only bit is added to the current attributes, which stay otherwise unchanged.
  return a != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(W(SystemPath(path)), a | FILE_ATTRIBUTE_READONLY);
}

bool RemoveFile(const String& path) { return DeleteFileW(W(SystemPath(path))) != 0; }

bool CopyFileReplacing(const String& source, const String& target) {
  // CopyFileW refuses a read-only target, so its attributes are cleared first. FALSE lets the copy
  // overwrite.
  if (FileExists(target)) ClearFileAttributes(target);
  return CopyFileW(W(SystemPath(source)), W(SystemPath(target)), FALSE) != 0;
}

bool RemoveEmptyFolder(const String& folder) {
  // RemoveDirectoryW takes an empty folder, or a junction or folder link without touching its
  // target.
  return RemoveDirectoryW(W(SystemPath(WithoutTrailingDelimiter(folder)))) != 0;
}

bool IsLink(const String& path) {
  // The trailing delimiter is dropped so the attributes are those of the entry itself.
  const DWORD a = Attributes(WithoutTrailingDelimiter(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

int64_t FileModifiedTime(const String& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(SystemPath(path)), GetFileExInfoStandard, &data))
    throw EFOpenError(Format(u"Cannot open file \"%s\". %s", {path, SysErrorMessage(GetLastError())}));
  // FILETIME counts 100 ns from 1601-01-01; Unix time seconds from 1970-01-01.
  const int64_t ticks =
      int64_t((uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
  // 116444736000000000 is the distance between the two epochs in 100 ns ticks.
  const int64_t sinceUnix = ticks - 116444736000000000LL;
  // Rounds toward minus infinity: 15000000 ticks give 1 second, and -1 tick gives -1, not 0.
  return sinceUnix >= 0 ? sinceUnix / 10000000 : -((-sinceUnix + 9999999) / 10000000);
}

std::vector<TFolderItem> ReadFolderItems(const String& folder) {
  std::vector<TFolderItem> items;
  // An empty name returns no entries.
  if (folder.empty()) return items;
  WIN32_FIND_DATAW data;
  // The pattern "folder\*" matches every entry of the folder.
  win::UniqueHFind find(FindFirstFileW(W(SystemPath(IncludeTrailingDelimiter(folder) + u"*")), &data));
  if (!find) return items;
  do {
    TFolderItem item;
    item.Name = win::FromW(data.cFileName);
    // In a do-while, continue jumps to the condition, so FindNextFileW still advances past "." and
    // "..".
    if (item.Name == u"." || item.Name == u"..") continue;
    item.Folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.System = (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
    item.Link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Special stays false; Windows entries are never marked as devices.
    items.push_back(std::move(item));
  } while (FindNextFileW(find.get(), &data));
  return items;
}

}  // namespace dux

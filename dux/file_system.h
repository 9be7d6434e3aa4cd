// The few file-system operations the portable code needs; `_win` and `_posix` twins implement them.
#pragma once

#include <cstdint>
#include <vector>

#include "dux/text.h"

namespace dux {

// The path as the system must receive it: 260 characters or more get "\\?\" (a UNC path "\\?\UNC\"),
// shorter paths and paths that already carry a prefix stay as they are. Pure text, same in both builds.
String SystemPath(StringView path);

// The system's message for an error code (FormatMessage on Windows, strerror natively).
String SysErrorMessage(uint32_t code);
// The calling thread's last error code (GetLastError / errno).
uint32_t LastErrorCode();

bool FileExists(const String& path);
// The size of a file from its directory entry, without opening it (a file held without sharing has one
// too); 0 when there is no such file.
int64_t FileSize(const String& path);
bool DirectoryExists(const String& path);
// Creates the folder and its missing parents; true when it exists afterwards (an empty path: false).
bool ForceDirectories(const String& folder);
// Clears read-only and other attributes so that the file can be replaced; false when that fails.
bool ClearFileAttributes(const String& path);
// True when the file is read-only (Windows attribute; natively: no write permission for its owner).
bool IsFileReadOnly(const String& path);
bool SetFileReadOnly(const String& path);
bool RemoveFile(const String& path);
// Copies a file over an existing one, clearing the target's read-only attribute first; false when the
// copy fails (the system's last error says why).
bool CopyFileReplacing(const String& source, const String& target);
// Removes an empty folder, or a link to a folder without touching its target.
bool RemoveEmptyFolder(const String& folder);
// True when the path is a symbolic link or junction.
bool IsLink(const String& path);
// The file's last-modification time in Unix seconds (UTC); a link gives its target's. Raises EFOpenError
// "Cannot open file ..." with the system's reason when the file cannot be reached.
int64_t FileModifiedTime(const String& path);

// One entry of a folder.
struct TFolderItem {
  String Name;
  bool Folder = false;
  bool System = false;  // the Windows system attribute (never set natively)
  // A reparse point (FILE_ATTRIBUTE_REPARSE_POINT: junction, symbolic link) on Windows, a symbolic link
  // natively (S_ISLNK): its target is not the folder's, so no walk enters, reads or moves through it.
  bool Link = false;
  bool Special = false;  // natively a device, pipe or socket, which is no file to read (never set on Windows)
};

// The entries of a folder ("." and ".." left out) in the order the file system gives them; empty when
// the folder cannot be read or the name is empty.
std::vector<TFolderItem> ReadFolderItems(const String& folder);

}  // namespace dux

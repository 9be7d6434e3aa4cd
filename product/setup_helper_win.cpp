/*
 * Provides the Windows versions of the file primitives used by the folder operations.
 * WithoutTrailingDelimiter strips separators but keeps at least three characters, so a drive root
 * such as "C:\" stays whole.
 */
#include <windows.h>

#include "dux/file_system.h"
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

bool CopyFileReplacing(const String& source, const String& target) {
  // Clearing the attributes lets a read-only target be replaced; FALSE tells CopyFileW to
  // overwrite an existing file.
  if (dux::FileExists(target)) dux::ClearFileAttributes(target);
  return CopyFileW(W(dux::SystemPath(source)), W(dux::SystemPath(target)), FALSE) != 0;
}

bool RemoveEmptyFolder(const String& folder) {
  return RemoveDirectoryW(W(dux::SystemPath(WithoutTrailingDelimiter(folder)))) != 0;
}

bool IsLink(const String& path) {
  const DWORD attributes = GetFileAttributesW(W(dux::SystemPath(WithoutTrailingDelimiter(path))));
  // The reparse-point attribute covers both symbolic links and junctions.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace setup::vorn

#include <windows.h>

#include "core/setup_extract_helper.h"
#include "dux/file_system.h"
#include "dux/win/os_error.h"

namespace setup {

using dux::String;
using dux::win::W;

bool ForceDirectories(const String& folder) {
  String path = folder;
  while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  if (path.empty() || dux::DirectoryExists(path)) return true;
  const size_t cut = path.find_last_of(u"\\/");
  // A drive ("C:") or the server part of a network path is no folder to create: the parent walk ends.
  if (cut != String::npos && cut > 0 && path[cut - 1] != u'\\' && path[cut - 1] != u':' &&
      !ForceDirectories(path.substr(0, cut)))
    return false;
  if (CreateDirectoryW(W(dux::SystemPath(path)), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && dux::DirectoryExists(path);
}

bool RenameFileNoReplace(const String& from, const String& to) {
  return MoveFileW(W(dux::SystemPath(from)), W(dux::SystemPath(to))) != 0;
}

TSetupFileInUseAnswer SystemFileInUseQuestion(const String& text) {
  // Owned by the active window of the main thread (the wizard), so that it stays in front of it.
  const int answer = MessageBoxW(GetActiveWindow(), W(text), nullptr,
                                 MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL);
  switch (answer) {
    case IDRETRY: return TSetupFileInUseAnswer::Retry;
    case IDIGNORE: return TSetupFileInUseAnswer::Ignore;
    default: return TSetupFileInUseAnswer::Abort;
  }
}

}  // namespace setup

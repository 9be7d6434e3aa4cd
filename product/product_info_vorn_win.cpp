/*
 * Finds the folder of an installed copy of the product on Windows, either from its entry in the
 * application repository or from the running program. The running lookup goes from the main window
 * to its process, then to the process image path and that path's folder. Every failed step returns
 * false and leaves `folder` as it was.
 */
#include <windows.h>

#include "core/setup_app_repo.h"
#include "core/setup_process.h"
#include "dux/path.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/product_info_vorn.h"

namespace setup::vorn {

bool FindRegisteredProductFolder(const String& entryName, String& folder) {
  String found;
  if (!TSetupAppRepo::FindInstallPath(entryName, found)) return false;
  folder = found;
  return true;
}

bool FindRunningProductFolder(String& folder) {
  const HWND window = FindWindowW(L"TVORNMainForm", nullptr);
  DWORD processId = 0;
  if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return false;
  // The limited right suffices for the image name and is granted for more processes than full query.
  const dux::win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  // 32768 wide characters holds any extended-length path; on success `size` holds the characters
  // written, without the terminator.
  std::wstring path(32768, L'\0');
  DWORD size = DWORD(path.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return false;
  const String found = dux::FolderPart(dux::win::FromW(path.data(), size));
  // An image path with no folder part counts as not found.
  if (found.empty()) return false;
  folder = found;
  return true;
}

}  // namespace setup::vorn

#include <windows.h>

#include "core/setup_active_x.h"
#include "core/setup_process.h"
#include "dux/win/handle.h"
#include "dux/win/os_error.h"

namespace setup {

void TSetupActiveX::Unregister(const dux::String& library_path) {
  if (TSetupActiveX::ImageMachine(library_path) == kMachineI386) {
    // Only a 32-bit process can load it: the system's own 32-bit registration program, from the system
    // folder (which only administrators can change), never one found through the search path.
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemWow64DirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    RunAndWait(Unregister32CommandLine(dux::win::FromW(folder, n), library_path));
    return;
  }
  // No "insert a disk" or "cannot load" boxes from the system while a worker loads the library.
  DWORD previous_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  auto restore = dux::win::scope_exit([&] { SetThreadErrorMode(previous_mode, nullptr); });
  // The libraries it depends on come from its own folder or the system folder, never from the current
  // directory; systems without these flags fall back to the search that starts in its folder.
  constexpr DWORD kSearchOwnFolderAndSystem = 0x00000100 | 0x00000800;  // DLL_LOAD_DIR | SYSTEM32
  dux::win::UniqueHModule library(LoadLibraryExW(dux::win::W(library_path), nullptr, kSearchOwnFolderAndSystem));
  if (!library && GetLastError() == ERROR_INVALID_PARAMETER)
    library.reset(LoadLibraryExW(dux::win::W(library_path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return;
  using UnregisterFn = HRESULT(WINAPI*)();
  const auto unregister =
      reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(GetProcAddress(library.get(), "DllUnregisterServer")));
  if (unregister) unregister();
}

}  // namespace setup

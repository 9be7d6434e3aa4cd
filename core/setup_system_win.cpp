#include <windows.h>

#include "core/setup_system.h"

namespace setup {

// GetVersionExW answers what the manifest declares; ntdll's RtlGetVersion answers the truth.
int32_t SystemWindowsMajorVersion() {
  using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto rtlGetVersion =
      ntdll ? reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (rtlGetVersion && rtlGetVersion(&info) == 0) return int32_t(info.dwMajorVersion);
  return 0;
}

}  // namespace setup

/*
 * Windows answers for the version and free-space seams, taken from RtlGetVersion and
 * GetDiskFreeSpaceExW.
 */
#include <windows.h>

#include "core/setup_system.h"
#include "dux/file_system.h"
#include "dux/path.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

// GetVersionExW answers what the manifest declares; ntdll's RtlGetVersion answers the truth.
OSVERSIONINFOW RunningVersion() {
  using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto rtlGetVersion =
      ntdll ? reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // A missing export or a non-zero status zeroes the whole structure, so both version functions
  // then report 0.
  if (!rtlGetVersion || rtlGetVersion(&info) != 0) info = OSVERSIONINFOW{};
  return info;
}

}  // namespace

// Each call queries the version anew, so major and minor come from separate queries.
int32_t SystemWindowsMajorVersion() { return int32_t(RunningVersion().dwMajorVersion); }
int32_t SystemWindowsMinorVersion() { return int32_t(RunningVersion().dwMinorVersion); }

int64_t SystemFreeSpace(const dux::String& folder) {
  // A share's folder must end in a backslash.
  ULARGE_INTEGER freeToCaller{};
  if (!GetDiskFreeSpaceExW(dux::win::W(dux::SystemPath(dux::IncludeTrailingDelimiter(folder))), &freeToCaller, nullptr,
                           nullptr))
    return -1;
  // Only the bytes free to the caller are returned, which can be fewer than the volume's total
  // free space. A failed query returns -1.
  return int64_t(freeToCaller.QuadPart);
}

}  // namespace setup

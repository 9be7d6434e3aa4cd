/*
 * POSIX answers for the system seams: Windows version zero, free space from statvfs.
 */
#include <sys/statvfs.h>

#include "core/setup_system.h"

namespace setup {

// No Windows runs here.
int32_t SystemWindowsMajorVersion() { return 0; }
int32_t SystemWindowsMinorVersion() { return 0; }

int64_t SystemFreeSpace(const dux::String& folder) {
  struct statvfs info {};
  if (::statvfs(dux::ToUtf8(folder).c_str(), &info) != 0) return -1;
  // Available blocks times fragment size. A failed statvfs returns -1.
  return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

}  // namespace setup

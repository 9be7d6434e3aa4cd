/*
 * Windows bodies of the prepare action's platform steps.
 */
#include <windows.h>

#include "dux/path.h"
#include "dux/win/os_error.h"
#include "product/action_prepare.h"

namespace setup::vorn {

TBackupTime LocalTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

String WindowsSystemFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(path, MAX_PATH + 1);
  // A zero length means failure and a length above MAX_PATH means the buffer was too small; both
  // give the empty string.
  if (length == 0 || length > MAX_PATH) return String();
  return dux::IncludeTrailingDelimiter(dux::win::FromW(path, length));
}

}  // namespace setup::vorn

// The local calendar time that the DOS date and time of zip headers hold. The C runtimes differ in the
// thread-safe call (localtime_r natively, localtime_s with mingw), so `_posix` and `_win` twins make it.
#pragma once

#include <cstdint>
#include <ctime>

namespace dux {

// False when the runtime cannot convert the time (before 1970 on Windows, far outside its range).
bool ZipLocalTime(int64_t unixSeconds, std::tm& local);

}  // namespace dux

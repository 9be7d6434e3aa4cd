/*
 * Converts Unix seconds to local calendar time through localtime_s, which returns zero on success.
 */
#include "dux/zip_writer_time.h"

namespace dux {

bool ZipLocalTime(int64_t unixSeconds, std::tm& local) {
  const std::time_t t = std::time_t(unixSeconds);
  return ::localtime_s(&local, &t) == 0;
}

}  // namespace dux

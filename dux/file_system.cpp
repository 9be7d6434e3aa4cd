/*
 * Adds the "\\?\" prefix to long paths, in its "\\?\UNC\" form for network paths.
 */
#include "dux/file_system.h"

namespace dux {

String SystemPath(StringView path) {
  constexpr size_t kMaxPath = 260;
  if (path.size() < kMaxPath || path.starts_with(u"\\\\?\\")) return String(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + String(path.substr(2));
  return u"\\\\?\\" + String(path);
}

}  // namespace dux

#include "dux/file_system.h"

namespace dux {

String SystemPath(StringView path) {
  constexpr size_t kMaxPath = 260;
  if (path.size() < kMaxPath || path.starts_with(u"\\\\?\\")) return String(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + String(path.substr(2));
  return u"\\\\?\\" + String(path);
}

String IncludeTrailingDelimiter(StringView folder) {
  String result(folder);
  if (!result.empty() && (result.back() == u'\\' || result.back() == u'/')) return result;
  const bool slashes = folder.find(u'/') != StringView::npos && folder.find(u'\\') == StringView::npos;
  result += slashes ? u'/' : u'\\';
  return result;
}

}  // namespace dux

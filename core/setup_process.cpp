#include "core/setup_process.h"

#include "dux/case_map.h"
#include "dux/format.h"

namespace setup {
namespace {

size_t LastDelimiter(StringView path) { return path.find_last_of(u":\\/"); }

}  // namespace

bool IsShellUrl(StringView text) {
  if (text.find(u"://") != StringView::npos || text.find(u":\\\\") != StringView::npos) return true;
  constexpr StringView kMailTo = u"mailto:";
  return text.size() >= kMailTo.size() && dux::SameText(text.substr(0, kMailTo.size()), kMailTo);
}

String FileNamePart(StringView path) {
  const size_t at = LastDelimiter(path);
  return String(at == StringView::npos ? path : path.substr(at + 1));
}

String FolderPart(StringView path) {
  const size_t at = LastDelimiter(path);
  return at == StringView::npos ? String() : String(path.substr(0, at + 1));
}

String WithTrailingBackslash(StringView path) {
  String result(path);
  if (!result.empty() && result.back() != u'\\') result += u'\\';
  return result;
}

String ChangeFileExt(StringView path, StringView ext) {
  const size_t dot = path.find_last_of(u'.');
  const size_t delimiter = LastDelimiter(path);
  const bool has_ext = dot != StringView::npos && (delimiter == StringView::npos || dot > delimiter);
  return String(has_ext ? path.substr(0, dot) : path) + String(ext);
}

String ElevatedParameters(int64_t window, StringView arguments) {
  return dux::Format(u"/%s=%d %s", {u"SKIPUAC", static_cast<long long>(window), arguments});
}

String UninstallerParameters(StringView installed_folder, StringView arguments) {
  return dux::Format(u"/%s=\"%s\" %s", {u"PATH", installed_folder, arguments});
}

bool IsSameOrInsideFolder(StringView folder, StringView parent) {
  const String f = WithTrailingBackslash(folder);
  const String p = WithTrailingBackslash(parent);
  return !p.empty() && f.size() >= p.size() && dux::SameText(StringView(f).substr(0, p.size()), p);
}

}  // namespace setup

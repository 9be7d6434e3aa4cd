#include "core/setup_process.h"

#include "dux/case_map.h"
#include "dux/format.h"

namespace setup {

bool IsShellUrl(StringView text) {
  if (text.find(u"://") != StringView::npos || text.find(u":\\\\") != StringView::npos) return true;
  constexpr StringView kMailTo = u"mailto:";
  return dux::StartsText(text, kMailTo);
}

String ElevatedParameters(int64_t window, StringView arguments) {
  return dux::Format(u"/%s=%d %s", {u"SKIPUAC", static_cast<long long>(window), arguments});
}

String UninstallerParameters(StringView installed_folder, StringView arguments) {
  return dux::Format(u"/%s=\"%s\" %s", {u"PATH", installed_folder, arguments});
}

}  // namespace setup

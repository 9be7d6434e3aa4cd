/*
 * Expands %s, %d and %% in one left-to-right pass, taking the arguments in order. A specifier that
 * cannot be filled is copied through as text.
 */
#include "dux/format.h"

#include <vector>

namespace dux {

String Format(StringView format, std::initializer_list<FormatArg> args) {
  const std::vector<FormatArg> list(args);
  String out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A lone '%' at the very end is copied as it stands.
    if (c != u'%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char16_t spec = format[i + 1];
    if (spec == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // next advances only on success. "%d" with a text argument copies the '%' here and the 'd' on
    // the next pass, and that text then waits for the next specifier.
    if ((spec == u's' || spec == u'd') && next < list.size()) {
      const auto& v = list[next].Value();
      if (spec == u's' && std::holds_alternative<String>(v)) {
        out += std::get<String>(v);
      } else if (spec == u'd' && std::holds_alternative<int64_t>(v)) {
        out += IntToStr(std::get<int64_t>(v));
      } else if (spec == u's') {
        out += IntToStr(std::get<int64_t>(v));  // a number where a text is expected is still readable
      } else {
        out += c;
        continue;
      }
      ++next;
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace dux

/*
 * Orders texts by CompareText and breaks its ties by code units.
 */
#include "dux/case_map.h"
#include "dux/locale_compare.h"

namespace dux {

int CompareLocale(StringView a, StringView b) {
  if (const int byText = CompareText(a, b); byText != 0) return byText;
  return a.compare(b);
}

}  // namespace dux

#include <windows.h>

#include "dux/locale_compare.h"

namespace dux {

int CompareLocale(StringView a, StringView b) {
  const int result = CompareStringW(LOCALE_USER_DEFAULT, 0, reinterpret_cast<const wchar_t*>(a.data()), int(a.size()),
                                    reinterpret_cast<const wchar_t*>(b.data()), int(b.size()));
  // 0 is a failure (texts too long for an int); the code units still give a stable order.
  return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

}  // namespace dux

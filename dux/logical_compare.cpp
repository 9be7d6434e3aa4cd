#include "dux/logical_compare.h"

#include <algorithm>
#include <vector>

#include "dux/case_map.h"

namespace dux {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digit run at pos without its leading zeros; pos moves past the run.
StringView DigitRun(StringView s, size_t& pos) {
  while (pos < s.size() && s[pos] == u'0') ++pos;
  const size_t start = pos;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  return s.substr(start, pos - start);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CompareByValueAndCase(StringView a, StringView b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Without leading zeros the longer run is the larger number; equal lengths compare digit by digit.
      const StringView ra = DigitRun(a, i);
      const StringView rb = DigitRun(b, j);
      if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
      if (const int c = ra.compare(rb); c != 0) return Sign(c);
      continue;
    }
    const char16_t ca = UpperChar(a[i]), cb = UpperChar(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int CompareLogical(StringView a, StringView b) {
  if (const int c = CompareByValueAndCase(a, b); c != 0) return c;
  if (const int c = CompareText(a, b); c != 0) return Sign(c);
  return Sign(a.compare(b));
}

void SortLogical(TDUXStringList& list) { SortLines(list, CompareLogical); }

}  // namespace dux

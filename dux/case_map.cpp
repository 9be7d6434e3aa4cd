/*
 * Upper-cases UTF-16 code units through one table over the whole BMP, filled from runs on first
 * use, and builds the case-insensitive equality, prefix test and ordering on that mapping, unit by
 * unit.
 */
#include "dux/case_map.h"

#include <algorithm>
#include <array>

namespace dux {
namespace {

// Every step-th code from first to last maps to itself plus delta.
struct CaseRun {
  uint16_t first;
  uint16_t last;
  int32_t delta;
  uint16_t step;
};

constexpr CaseRun kUpperRuns[] = {
#include "dux/case_table.inc"
};

// A flat table for the whole BMP costs 128 KiB; built once, it makes every lookup one load.
const std::array<char16_t, 0x10000>& UpperTable() {
  // A function-local static is built once, on the first call, even with several threads.
  static const auto table = [] {
    std::array<char16_t, 0x10000> t{};
    for (uint32_t c = 0; c < 0x10000; ++c) t[c] = static_cast<char16_t>(c);
    for (const CaseRun& r : kUpperRuns)
      for (uint32_t c = r.first; c <= r.last; c += r.step) t[c] = static_cast<char16_t>(int32_t(c) + r.delta);
    return t;
  }();
  return table;
}

}  // namespace

char16_t UpperChar(char16_t c) {
  // ASCII is mapped without touching the table.
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  return UpperTable()[c];
}

String UpperCase(StringView text) {
  String result(text);
  for (char16_t& c : result) c = UpperChar(c);
  return result;
}

bool SameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

bool StartsText(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

int CompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = UpperChar(a[i]), y = UpperChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one is a prefix of the other, the shorter orders first.
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace dux

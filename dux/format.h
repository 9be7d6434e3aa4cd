// Format for language texts and messages: "%s" takes a text, "%d" an integer, "%%" is one '%'.
// Language files are outside input, so a specifier without a matching argument, or of another kind,
// is left in the text as it stands rather than raising.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <variant>

#include "dux/text.h"

namespace dux {

class FormatArg {
 public:
  FormatArg(StringView s) : value_(String(s)) {}
  FormatArg(const String& s) : value_(s) {}
  FormatArg(const char16_t* s) : value_(String(s)) {}
  FormatArg(int v) : value_(int64_t(v)) {}
  FormatArg(unsigned v) : value_(int64_t(v)) {}
  FormatArg(long v) : value_(int64_t(v)) {}
  FormatArg(long long v) : value_(int64_t(v)) {}
  FormatArg(unsigned long v) : value_(int64_t(v)) {}
  FormatArg(unsigned long long v) : value_(int64_t(v)) {}

  const std::variant<String, int64_t>& Value() const { return value_; }

 private:
  std::variant<String, int64_t> value_;
};

String Format(StringView format, std::initializer_list<FormatArg> args);

}  // namespace dux

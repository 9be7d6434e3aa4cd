/*
 * Converts between the UTF-16 String and UTF-8 or UTF-16 bytes, and prints and parses integers.
 * AppendUtf8, AppendUtf16 and NextUtf8 each handle one code point. ToUtf8 pairs surrogates before
 * encoding. FromUtf8 puts U+FFFD for each rejected sequence, while DecodeUtf8Strict gives up at
 * the first. TryStrToInt accumulates in 64 bits, so a value that is too large is caught before the
 * final range checks.
 */
#include "dux/text.h"

#include <limits>

namespace dux {
namespace {

// Example: U+00E9 takes the two-byte branch, 0xC0 | 3 and 0x80 | 0x29, giving 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out += char16_t(cp);
  } else {
    cp -= 0x10000;
    // Example: U+1F600 becomes 0xF600, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at bytes[i]; returns the code point or nothing, and advances i.
std::optional<char32_t> NextUtf8(std::string_view bytes, size_t& i) {
  const auto b0 = uint8_t(bytes[i]);
  int len;
  char32_t cp;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  // A truncated sequence, a bad continuation byte, an overlong form, a value past U+10FFFF or a
  // surrogate all move i by one byte only. The lenient decoder therefore resumes at the next byte,
  // with one U+FFFD per rejected lead byte.
  if (i + len > bytes.size()) {
    ++i;
    return std::nullopt;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = uint8_t(bytes[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by sequence length, so C0 80 decodes to 0, which is below 0x80, and is
  // rejected as overlong.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += len;
  return cp;
}

}  // namespace

std::string ToUtf8(StringView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

String FromUtf8(std::string_view text) {
  String out;
  // Each input byte yields at most one UTF-16 unit, since four bytes make two units, so the byte
  // count is an upper bound.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf16(out, NextUtf8(text, i).value_or(0xFFFD));
  return out;
}

std::optional<String> DecodeUtf8Strict(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto cp = NextUtf8(bytes, i);
    if (!cp) return std::nullopt;
    AppendUtf16(out, *cp);
  }
  return out;
}

String DecodeUtf16LE(std::string_view bytes) {
  // Integer halving drops a trailing odd byte.
  String out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  return out;
}

String DecodeUtf16BE(std::string_view bytes) {
  String out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = char16_t((uint8_t(bytes[2 * i]) << 8) | uint8_t(bytes[2 * i + 1]));
  return out;
}

std::string EncodeUtf16LE(StringView text) {
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = char(text[i] & 0xFF);
    out[2 * i + 1] = char(text[i] >> 8);
  }
  return out;
}

std::string EncodeUtf16BE(StringView text) {
  std::string out(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = char(text[i] >> 8);
    out[2 * i + 1] = char(text[i] & 0xFF);
  }
  return out;
}

// std::to_string yields only ASCII digits and '-', so widening each char gives the same text in
// UTF-16.
String IntToStr(int64_t value) {
  const std::string s = std::to_string(value);
  return String(s.begin(), s.end());
}

std::optional<int32_t> TryStrToInt(StringView text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;  // leading blanks are accepted, trailing ones are not
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16, ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16, i += 2;
  }
  // At least one digit must follow the blanks, sign and prefix, so "", "-" and "$" give nothing.
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return std::nullopt;
    value = value * base + digit;
    // The cap of 2^32 stops accumulation early; the checks below decide what fits.
    if (value > int64_t(std::numeric_limits<uint32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Hexadecimal text may spell the full 32-bit pattern ($FFFFFFFF is -1), as the run time allows.
  if (base == 16 && !negative && value > std::numeric_limits<int32_t>::max() &&
      value <= std::numeric_limits<uint32_t>::max())
    return int32_t(uint32_t(value));
  // Worked: "$FFFFFFFF" returned -1 in the branch above. "-$80000000" is -2147483648 and fits.
  // Decimal "2147483648" and "-$FFFFFFFF" are rejected here.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return int32_t(value);
}

}  // namespace dux

// The one string type of the system and its conversions.
// UTF-16 code units are the same on Linux and Windows, which the package format, the INI hashing and
// the copy-data messages depend on. UTF-8 appears only at the edges (console, tool output, test names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dux {

using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 for the edges. Unpaired surrogates become U+FFFD.
std::string ToUtf8(StringView text);
// Lenient: invalid sequences become U+FFFD.
String FromUtf8(std::string_view text);
// Strict: nothing on any invalid or overlong sequence, which lets readers fall back to another code page.
std::optional<String> DecodeUtf8Strict(std::string_view bytes);

// UTF-16 from raw bytes; a trailing odd byte is not part of the text.
String DecodeUtf16LE(std::string_view bytes);
String DecodeUtf16BE(std::string_view bytes);
std::string EncodeUtf16LE(StringView text);
std::string EncodeUtf16BE(StringView text);

// The system's ANSI code page: on Windows the system's own, natively Windows-1252.
String DecodeAnsi(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string EncodeAnsi(StringView text);

// Decimal text of a signed integer, '-' for negatives.
String IntToStr(int64_t value);
// A signed 32-bit integer in decimal (optional sign) or hexadecimal with '$' or "0x"; nothing otherwise.
std::optional<int32_t> TryStrToInt(StringView text);

// Shorthand for literals in code and tests: u"..." already is UTF-16; this is for narrow literals.
inline String S(std::string_view utf8) { return FromUtf8(utf8); }

}  // namespace dux

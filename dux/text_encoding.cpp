/*
 * Reads and writes text files by their byte-order mark. DecodeText picks the decoder from the
 * leading bytes and reports the encoding it used, and EncodeText writes that encoding back with
 * its mark, so a file that is read and then saved keeps its form. AnsiCanHold tells a caller
 * whether switching a text to ANSI would lose characters.
 */
#include "dux/text_encoding.h"

namespace dux {
namespace {

// Input shorter than the mark yields a shorter prefix that compares unequal, so a one-byte file
// reads as ANSI.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

}  // namespace

TDUXDecodedText DecodeText(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8Mark)) {
    const std::string_view body = bytes.substr(kUtf8Mark.size());
    if (std::optional<String> text = DecodeUtf8Strict(body)) return {std::move(*text), TDUXEncoding::Utf8};
    // The mark is dropped here as well, so a later save as ANSI writes the body without it.
    return {DecodeAnsi(body), TDUXEncoding::Ansi};
  }
  if (StartsWith(bytes, kUtf16LEMark)) return {DecodeUtf16LE(bytes.substr(2)), TDUXEncoding::Utf16LE};
  if (StartsWith(bytes, kUtf16BEMark)) return {DecodeUtf16BE(bytes.substr(2)), TDUXEncoding::Utf16BE};
  return {DecodeAnsi(bytes), TDUXEncoding::Ansi};
}

std::string EncodeText(StringView text, TDUXEncoding encoding) {
  switch (encoding) {
    case TDUXEncoding::Ansi: return EncodeAnsi(text);
    case TDUXEncoding::Utf8: return std::string(kUtf8Mark) + ToUtf8(text);
    case TDUXEncoding::Utf16LE: return std::string(kUtf16LEMark) + EncodeUtf16LE(text);
    case TDUXEncoding::Utf16BE: return std::string(kUtf16BEMark) + EncodeUtf16BE(text);
  }
  return EncodeUtf16LE(text);
}

// Pure ASCII returns true without any conversion. For other text, for example U+044F, the text has
// to come back unchanged from an ANSI round trip.
bool AnsiCanHold(StringView text) {
  for (char16_t c : text)
    if (c >= 0x80) return DecodeAnsi(EncodeAnsi(text)) == text;
  return true;
}

}  // namespace dux

// Text files of the system: the byte-order mark decides the encoding, text without one is ANSI.
// Shared by the INI document and the string list so that both read a file alike.
#pragma once

#include <string>

#include "dux/text.h"

namespace dux {

enum class TDUXEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TDUXDecodedText {
  String Text;
  TDUXEncoding Encoding;
};

// EF BB BF is UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE (tested in that order); the mark is skipped.
// Without a mark the bytes are ANSI; UTF-8 that does not decode is taken as ANSI instead (and reported
// as ANSI, so that a save writes what was read). A trailing odd byte of UTF-16 is not part of the text.
TDUXDecodedText DecodeText(std::string_view bytes);

// The encoding's mark (none for ANSI) followed by the text.
std::string EncodeText(StringView text, TDUXEncoding encoding);

// True when the ANSI code page holds every character of the text unchanged.
bool AnsiCanHold(StringView text);

}  // namespace dux

// The typed accessors of TDUXIniFile.
#include "dux/format.h"
#include "dux/ini_file.h"
#include "dux/memory_stream.h"

namespace dux {
namespace {

// Returns -1 for any non-hex unit, which DecodeHex treats as failure; both letter cases are
// accepted.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Odd lengths fail before any work. A bad digit returns false with bytes partly filled, so callers
// must ignore bytes on false.
bool DecodeHex(StringView text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  bytes.resize(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = char(high * 16 + low);
  }
  return true;
}

String EncodeHex(std::string_view bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  // Two lowercase digits per byte, for example 0xAB giving "ab"; an empty input gives "".
  String text(bytes.size() * 2, u'0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    text[2 * i] = kDigits[uint8_t(bytes[i]) >> 4];
    text[2 * i + 1] = kDigits[uint8_t(bytes[i]) & 15];
  }
  return text;
}

}  // namespace

bool TDUXIniFile::ReadValue(StringView section, StringView key, String& value) {
  // A missing section is not created by reading; the output is cleared as for a missing key.
  TDUXIniFileSection* s = GetSection(section, false);
  if (s) return s->ReadValue(key, value);
  value.clear();
  return false;
}

String TDUXIniFile::ReadString(StringView section, StringView key, StringView defaultValue) {
  String value;
  return ReadValue(section, key, value) ? value : String(defaultValue);
}

int32_t TDUXIniFile::ReadInteger(StringView section, StringView key, int32_t defaultValue) {
  String value;
  // Goes through the virtual ReadValue so that derived overrides also serve integer reads.
  if (!ReadValue(section, key, value)) return defaultValue;
  return TryStrToInt(value).value_or(defaultValue);
}

bool TDUXIniFile::ReadBool(StringView section, StringView key, bool defaultValue) {
  // The default travels as 1 or 0; any nonzero integer reads as true and text that is not an
  // integer gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TDUXRect TDUXIniFile::ReadRect(StringView section, StringView key, const TDUXRect& defaultValue) {
  String value;
  if (!ReadValue(section, key, value)) return defaultValue;
  int32_t parts[4] = {0, 0, 0, 0};
  size_t start = 0;
  for (int32_t& part : parts) {
    // For "1,2", the first part ends at comma 1 and start becomes 2. The second finds no comma and
    // ends at size 3, so start becomes 4 > 3, the loop stops and the last two parts stay 0.
    if (start > value.size()) break;
    const size_t comma = std::min(value.find(u',', start), value.size());
    part = TryStrToInt(StringView(value).substr(start, comma - start)).value_or(0);
    start = comma + 1;
  }
  return TDUXRect{parts[0], parts[1], parts[2], parts[3]};
}

bool TDUXIniFile::ReadStream(StringView section, StringView key, TDUXStream& stream) {
  String value;
  if (!ReadValue(section, key, value)) return false;
  const int64_t start = stream.Position();
  std::string bytes;
  if (!DecodeHex(value, bytes)) {
    // A missing key returns before the stream is touched; bad hex truncates the stream at its
    // starting position, discarding everything after it.
    stream.SetSize(start);
    return false;
  }
  stream.WriteBytes(bytes);
  // Rewinds to 0, not to the position where writing began.
  stream.SetPosition(0);
  return true;
}

bool TDUXIniFile::ReadObject(StringView section, StringView key, IDUXStreamLoadable& target) {
  try {
    TDUXMemoryStream buffer;
    // A value that decodes to no bytes counts as failure. Any exception from reading or from the
    // target's load becomes false.
    if (!ReadStream(section, key, buffer) || buffer.Size() == 0) return false;
    buffer.SetPosition(0);
    target.LoadFromStream(buffer);
    return true;
  } catch (...) {
    return false;
  }
}

void TDUXIniFile::WriteString(StringView section, StringView key, StringView value) {
  UnderUpdate(*this, [&] { GetSection(section, true)->WriteValue(key, value); });
}

void TDUXIniFile::WriteInteger(StringView section, StringView key, int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void TDUXIniFile::WriteInteger(StringView section, StringView key, int32_t value, int32_t defaultValue) {
  UnderUpdate(*this, [&] {
    if (value == defaultValue)
      DeleteKey(section, key);
    else
      WriteInteger(section, key, value);
  });
}

void TDUXIniFile::WriteBool(StringView section, StringView key, bool value) {
  // Stored as "1" or "0" so that ReadBool's integer parsing reads them back.
  WriteString(section, key, value ? u"1" : u"0");
}

void TDUXIniFile::WriteBool(StringView section, StringView key, bool value, bool defaultValue) {
  UnderUpdate(*this, [&] {
    if (value == defaultValue)
      DeleteKey(section, key);
    else
      WriteBool(section, key, value);
  });
}

void TDUXIniFile::WriteRect(StringView section, StringView key, const TDUXRect& rect) {
  WriteString(section, key, Format(u"%d,%d,%d,%d", {rect.left, rect.top, rect.right, rect.bottom}));
}

void TDUXIniFile::WriteStream(StringView section, StringView key, TDUXStream& stream) {
  const int64_t position = stream.Position();
  // The whole stream is encoded from offset 0 and its position restored. An empty stream gives "",
  // which equals the default "" and so deletes the key.
  stream.SetPosition(0);
  const String hex = EncodeHex(stream.ReadToEnd());
  stream.SetPosition(position);
  UnderUpdate(*this, [&] { GetSection(section, true)->WriteValue(key, hex, u""); });
}

}  // namespace dux

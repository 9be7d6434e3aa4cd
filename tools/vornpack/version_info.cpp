/*
 * Builds the bytes of a Windows VS_VERSIONINFO resource. Each block is a little-endian header
 * (total length, value length, type), a zero-terminated UTF-16 key, a value and its child blocks,
 * each padded to four bytes. Children are built before their parent, so a parent's length can be
 * written once all its content is appended.
 */
#include "tools/vornpack/version_info.h"

#include <vector>

#include "dux/exception.h"
#include "dux/format.h"

namespace vornpack {
namespace {

void Append16(std::string& out, uint16_t v) {
  out += char(uint8_t(v));
  out += char(uint8_t(v >> 8));
}

void Append32(std::string& out, uint32_t v) {
  Append16(out, uint16_t(v));
  Append16(out, uint16_t(v >> 16));
}

void AppendText(std::string& out, dux::StringView text) {
  for (char16_t c : text) Append16(out, uint16_t(c));
  Append16(out, 0);
}

// Rounds the size up to a multiple of four with zero bytes: 10 becomes 12, and 12 stays 12.
void Pad4(std::string& out) { out.resize((out.size() + 3) / 4 * 4, '\0'); }

// One block of the version resource: length, value length, type (1 text, 0 binary), key, value, children,
// each aligned to four bytes.
std::string Block(dux::StringView key, const std::string& value, uint16_t valueLength, uint16_t type,
                  const std::vector<std::string>& children = {}) {
  // The six header bytes are reserved here and filled in last, once the size is known; byte 5
  // stays 0 as the high byte of the type.
  std::string out(6, '\0');
  AppendText(out, key);
  Pad4(out);
  out += value;
  for (const std::string& child : children) {
    Pad4(out);
    out += child;
  }
  out[0] = char(uint8_t(out.size()));
  out[1] = char(uint8_t(out.size() >> 8));
  out[2] = char(uint8_t(valueLength));
  out[3] = char(uint8_t(valueLength >> 8));
  out[4] = char(uint8_t(type));
  return out;
}

std::string StringValue(dux::StringView key, dux::StringView value) {
  std::string text;
  AppendText(text, value);
  // The value length counts UTF-16 units including the terminating zero, so "Setup" gives 6.
  return Block(key, text, uint16_t(value.size() + 1), 1);
}

}  // namespace

std::array<uint16_t, 4> ParseVersionNumber(dux::StringView text) {
  std::array<uint16_t, 4> parts{};
  size_t part = 0, start = 0;
  // Running i up to size lets the end of the text close the last part just as a dot does, so
  // "5.40" yields {5, 40, 0, 0}; an empty part, as in "5..1" or "5.", fails because i equals
  // start.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'.') continue;
    const auto value = dux::TryStrToInt(dux::String(text.substr(start, i - start)));
    if (part == 4 || !value || *value < 0 || *value > 0xFFFF || i == start)
      throw dux::EConvertError(dux::Format(u"\"%s\" is not a version of up to four numbers (5.40.0.5402)", {text}));
    parts[part++] = uint16_t(*value);
    start = i + 1;
  }
  return parts;
}

std::string BuildVersionResource(const VersionInfo& info) {
  const auto v = ParseVersionNumber(info.versionNumber.empty() ? info.productVersion : info.versionNumber);
  const dux::String dotted = dux::Format(u"%d.%d.%d.%d", {int(v[0]), int(v[1]), int(v[2]), int(v[3])});
  std::string fixed;
  // The version appears twice, as file and product version, each as two 32-bit words: 5.40.0.5402
  // gives 0x00050028 and 0x0000151A.
  for (uint32_t word :
       {0xFEEF04BDu, 0x00010000u, uint32_t(v[0]) << 16 | v[1], uint32_t(v[2]) << 16 | v[3], uint32_t(v[0]) << 16 | v[1],
        uint32_t(v[2]) << 16 | v[3], 0x3Fu, 0u, 0x40004u /* VOS_NT_WINDOWS32 */, 1u /* VFT_APP */, 0u, 0u, 0u})
    Append32(fixed, word);
  const std::vector<std::string> strings = {
      StringValue(u"CompanyName", info.publisher),
      StringValue(u"FileDescription", info.productName + u" Setup"),
      StringValue(u"FileVersion", dotted),
      StringValue(u"InternalName", u"Setup"),
      StringValue(u"OriginalFilename", u"Setup.exe"),
      StringValue(u"ProductName", info.productName),
      StringValue(u"ProductVersion", info.productVersion.empty() ? dotted : info.productVersion),
  };
  std::string translation;
  // Language 0x0409 with code page 1200 matches the string table key "040904B0", since 0x04B0 is
  // 1200.
  Append16(translation, 0x0409);
  Append16(translation, 1200);
  return Block(u"VS_VERSION_INFO", fixed, uint16_t(fixed.size()), 0,
               {Block(u"StringFileInfo", {}, 0, 1, {Block(u"040904B0", {}, 0, 1, strings)}),
                Block(u"VarFileInfo", {}, 0, 1, {Block(u"Translation", translation, 4, 0)})});
}

}  // namespace vornpack

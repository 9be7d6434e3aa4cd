/*
 * Feeds a stream to an MD5 hash chunk by chunk, and writes a digest as hexadecimal, high nibble
 * first for each byte.
 */
#include "dux/md5.h"

#include <vector>

namespace dux {

String TDUXHashMD5::HexOfStream(TDUXStream& stream) {
  TDUXHashMD5 hash;
  std::vector<char> buffer(256 * 1024);
  // A 256 KiB buffer bounds memory whatever the stream's length; reading stops at the first Read
  // that returns 0.
  for (size_t n; (n = stream.Read(buffer.data(), buffer.size())) > 0;) hash.Update(buffer.data(), n);
  return ToHex(hash.Final());
}

String TDUXHashMD5::ToHex(const TDUXMD5Digest& digest) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  String text;
  for (const uint8_t b : digest) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace dux

/*
 * Checks digests of fixed texts against known values, and checks that hashing a stream from an
 * offset, or a buffer fed in uneven pieces, gives the digest of the whole.
 */
#include "dux/md5.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dux/memory_stream.h"

namespace dux {
namespace {

// RFC 1321's test suite, plus lengths around the 56-byte padding boundary.
TEST(MD5, KnownDigests) {
  const struct {
    std::string text;
    const char16_t* hex;
  } cases[] = {
      {"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {"a", u"0cc175b9c0f1b6a831c399e269772661"},
      {"abc", u"900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", u"c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", u"d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       u"57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), u"04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), u"668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), u"c1bb4f81d892b2d57947682aeb252456"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh hash, because Final finishes the object.
    TDUXHashMD5 hash;
    hash.Update(c.text.data(), c.text.size());
    // On failure the message names the text's length, which tells the cases apart.
    EXPECT_EQ(TDUXHashMD5::ToHex(hash.Final()), c.hex) << c.text.size();
  }
}

TEST(MD5, AStreamIsHashedFromItsPositionInPieces) {
  std::string bytes(1000000, 'a');
  // SetPosition skips the four prefix bytes, so HexOfStream passes only if it starts at the
  // current position and not at zero.
  TDUXMemoryStream stream("skip" + bytes);
  stream.SetPosition(4);
  EXPECT_EQ(TDUXHashMD5::HexOfStream(stream), u"7707d6ae4e027c70eea2a935c2296f21");

  TDUXHashMD5 pieces;
  // 777 divides neither 64 nor the buffer size, so pieces straddle MD5's 64-byte blocks; 777 ×
  // 1287 = 999999 leaves a final piece of 1 byte.
  for (size_t at = 0; at < bytes.size(); at += 777)
    pieces.Update(bytes.data() + at, std::min<size_t>(777, bytes.size() - at));
  // Expects the same digest as the streamed run, so piecewise Update must equal one pass.
  EXPECT_EQ(TDUXHashMD5::ToHex(pieces.Final()), u"7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
}  // namespace dux

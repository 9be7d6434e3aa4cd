/*
 * Checks the CRC against known values and against a bit-at-a-time reference, whole and in two
 * pieces. The lengths cover the eight-byte table step and the 64-byte threshold of the carry-less
 * path.
 */
#include "dux/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace dux {
namespace {

// Bit-at-a-time reference of the same CRC, to check the sliced tables on every alignment and length.
uint32_t Reference(const std::string& s) {
  uint32_t crc = 0;
  for (unsigned char c : s) {
    // Each byte enters the top eight bits, first bit highest, as the tables do.
    crc ^= uint32_t(c) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(TDUXHashCRC32, CheckValues) {
  EXPECT_EQ(TDUXHashCRC32::HashOf("123456789", 9), 0x89A1897Fu);
  EXPECT_EQ(TDUXHashCRC32::HashOf("abc", 3), 0x2C17398Cu);
  EXPECT_EQ(TDUXHashCRC32::HashOf("", 0), 0u);
}

TEST(TDUXHashCRC32, MatchesReferenceInPiecesAndWhole) {
  std::string data;
  // 131 is odd, so the first 256 bytes take every byte value once.
  for (int i = 0; i < 1000; ++i) data += char((i * 131 + 7) & 0xFF);
  for (size_t len : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 127u, 128u, 300u, 1000u}) {
    const std::string s = data.substr(0, len);
    EXPECT_EQ(TDUXHashCRC32::HashOf(s.data(), s.size()), Reference(s)) << len;
    // A cut of 0 feeds an empty first piece, which must leave the CRC at 0.
    for (size_t cut = 0; cut <= len; cut += 3) {
      const uint32_t first = TDUXHashCRC32::Update(0, s.data(), cut);
      EXPECT_EQ(TDUXHashCRC32::Update(first, s.data() + cut, len - cut), Reference(s)) << len << "/" << cut;
    }
  }
}

}  // namespace
}  // namespace dux

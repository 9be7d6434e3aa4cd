/*
 * Tests LZMA round trips, the property header at each level, the key's scrambling, tolerance of
 * cut or padded input, error statuses and stream failures. Every keyless decompression through the
 * Decompress helper also checks that the in-place buffer path gives the same bytes as the stream
 * path.
 */
#include "package/lzma_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dux/memory_stream.h"
#include "package/setup_key.h"

namespace setup {
namespace {

using dux::TDUXMemoryStream;

// Text-like runs mixed with noise, so that the encoder emits literals, matches and repeats.
std::string SampleData(size_t size, uint32_t seed = 1) {
  std::string out;
  out.reserve(size);
  uint32_t x = seed;
  while (out.size() < size) {
    x = x * 1103515245u + 12345u;
    // About one step in three appends a text record that repeats with small variations, which
    // gives the encoder matches; the other steps append 16 noise bytes, which give literals.
    if ((x >> 16) % 3 == 0) {
      out += "<file name=\"Skins\\Default\\main.png\" size=\"" + std::to_string(x % 100000) + "\"/>\n";
    } else {
      for (int i = 0; i < 16; ++i) out += char((x = x * 1664525u + 1013904223u) >> 24);
    }
  }
  out.resize(size);
  return out;
}

std::string Compress(const std::string& plain, int level, const TPreprocessor& pre = nullptr) {
  TDUXMemoryStream source(plain), dest;
  LzmaCompressStream(source, dest, level, pre);
  return dest.Bytes();
}

// Through the stream decoder; without a key also in place into a buffer of the whole size, which must give
// the same bytes (the reader's path).
std::string Decompress(const std::string& packed, uint64_t size, const TPreprocessor& pre = nullptr) {
  TDUXMemoryStream source(packed), dest;
  LzmaDecompressStream(source, dest, size, pre);
  if (!pre) {
    TDUXMemoryStream again(packed);
    std::string buffer(size, '\0');
    // Shrinks the buffer to the produced count, so a short decode compares equal with the stream
    // path's short output.
    buffer.resize(LzmaDecompressInto(again, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, dest.Bytes()) << "in place";
  }
  return dest.Bytes();
}

TEST(Lzma, RoundTripsAtLevelsWithAndWithoutKey) {
  // The sizes 70000 and 300000 exceed the 65536-byte input buffer and the first dictionary block,
  // so the decoder must refill its input and grow its dictionary.
  for (size_t size : {size_t(0), size_t(1), size_t(70000), size_t(300000)}) {
    const std::string plain = SampleData(size);
    for (int level : {0, 4, 5}) {
      EXPECT_EQ(Decompress(Compress(plain, level), size), plain) << size << " at " << level;
      const std::string scrambled = Compress(plain, level, KeyPreprocessor(u"9182736450"));
      EXPECT_EQ(Decompress(scrambled, size, KeyPreprocessor(u"9182736450")), plain) << size << " at " << level;
    }
  }
}

TEST(Lzma, PropertyBytesFollowTheLevel) {
  // The last four bytes are the dictionary size, little-endian. Level 0 gives 1 << 14 = 0x4000,
  // stored as 00 40 00 00, and level 12 gets the same 64 MiB as level 7.
  struct Case {
    int level;
    std::string props;
  } cases[] = {
      {0, std::string("\x5D\x00\x40\x00\x00", 5)},   // 16 KiB
      {4, std::string("\x5D\x00\x00\x40\x00", 5)},   // 4 MiB
      {-1, std::string("\x5D\x00\x00\x00\x01", 5)},  // as level 5: 16 MiB
      {6, std::string("\x5D\x00\x00\x00\x02", 5)},   // 32 MiB
      {7, std::string("\x5D\x00\x00\x00\x04", 5)},   // 64 MiB
      {12, std::string("\x5D\x00\x00\x00\x04", 5)},
  };
  for (const Case& c : cases) {
    const std::string packed = Compress("hello hello hello", c.level);
    EXPECT_EQ(packed.substr(0, 5), c.props) << c.level;
    EXPECT_EQ(Decompress(packed, 17), "hello hello hello") << c.level;
  }
}

TEST(Lzma, KeyScramblesThePropertyBytesToo) {
  const std::string plain = SampleData(5000);
  const std::string packed = Compress(plain, 4, KeyPreprocessor(u"0123456789"));
  // Each compressed byte is XORed with the key character at its position, so the first property
  // byte and the third dictionary byte change as shown.
  EXPECT_EQ(uint8_t(packed[0]), 0x5D ^ '0');
  EXPECT_EQ(uint8_t(packed[3]), 0x40 ^ '3');
  std::string unscrambled;
  // Without the key, the decoder sees scrambled properties, which may raise an
  // unsupported-properties error or decode to other bytes; the test accepts either outcome.
  try {
    unscrambled = Decompress(packed, plain.size());
  } catch (const dux::EInvalidOperation&) {
  }
  EXPECT_NE(unscrambled, plain);
}

TEST(Lzma, StopsAtTheUnpackedSizeAndIgnoresWhatFollows) {
  const std::string plain = SampleData(100000);
  // Decoding stops once the owed bytes are written, so the appended text is never taken as data.
  TDUXMemoryStream source(Compress(plain, 4) + "TRAILING BYTES"), dest;
  LzmaDecompressStream(source, dest, plain.size());
  EXPECT_EQ(dest.Bytes(), plain);
  // Fewer bytes asked for than were packed: exactly those come out.
  EXPECT_EQ(Decompress(Compress(plain, 4), 1000), plain.substr(0, 1000));
}

TEST(Lzma, ShortOrCutStreamsGiveShortOutputWithoutRaising) {
  const std::string plain = SampleData(200000);
  const std::string packed = Compress(plain, 4);
  // Half the compressed bytes yield a shorter output that is still a correct prefix, and nothing
  // is raised.
  const std::string cut = Decompress(packed.substr(0, packed.size() / 2), plain.size());
  EXPECT_LT(cut.size(), plain.size());
  EXPECT_EQ(cut, plain.substr(0, cut.size()));
  // Fewer than the five property bytes: nothing is decoded from the missing ones.
  EXPECT_EQ(Decompress(packed.substr(0, 3), plain.size()), "");
  EXPECT_EQ(Decompress("", plain.size()), "");
}

TEST(Lzma, MalformedPropertiesRaiseStatus4) {
  // Both first bytes are at least 9 * 5 * 5 = 225, so ReadProperties rejects them as unsupported,
  // which is status 4.
  for (unsigned char first : {225, 255}) {
    try {
      Decompress(std::string(1, char(first)) + std::string("\x00\x00\x40\x00junkjunk", 12), 100);
      FAIL() << int(first);
    } catch (const dux::EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), u"LZMA Error (4)");
    }
  }
}

// A dictionary claim of 4 GiB over a few bytes: the decoder must not reserve it.
TEST(Lzma, HugeDictionaryClaimOverTinyBodyEndsQuickly) {
  // The decoder's dictionary starts at 64 KiB and doubles only as output fills, so a 4 GiB claim
  // over 100 noise bytes allocates little.
  const std::string packed = std::string("\x5D\xFF\xFF\xFF\xFF", 5) + SampleData(100);
  EXPECT_LT(Decompress(packed, 0xFFFFFFFFull).size(), 1u << 20);
}

class FailingStream : public TDUXMemoryStream {
 public:
  enum Mode { ThrowOnRead, ShortWrite, ThrowOnWrite };
  FailingStream(Mode mode, std::string bytes = {}) : TDUXMemoryStream(std::move(bytes)), mode_(mode) {}
  size_t Read(void* buffer, size_t count) override {
    // Reads are capped at 64 bytes, so the codec calls back many times, and a throw past byte 100
    // lands inside the encoding or decoding loop.
    if (mode_ == ThrowOnRead && Position() > 100) throw dux::EReadError(u"Disk gone");
    return TDUXMemoryStream::Read(buffer, count < 64 ? count : 64);
  }
  size_t Write(const void* buffer, size_t count) override {
    if (mode_ == ThrowOnWrite) throw dux::EWriteError(u"Disk full");
    // A short write makes the write callback report fewer bytes than asked, which the codec turns
    // into status 9.
    return mode_ == ShortWrite ? count / 2 : TDUXMemoryStream::Write(buffer, count);
  }

 private:
  Mode mode_;
};

TEST(Lzma, StreamFailuresPassThroughAndShortWritesAreStatus9) {
  const std::string plain = SampleData(50000);
  const std::string packed = Compress(plain, 4);
  {
    FailingStream source(FailingStream::ThrowOnRead, packed);
    TDUXMemoryStream dest;
    EXPECT_THROW(LzmaDecompressStream(source, dest, plain.size()), dux::EReadError);
  }
  {
    FailingStream source(FailingStream::ThrowOnRead, plain);
    TDUXMemoryStream dest;
    EXPECT_THROW(LzmaCompressStream(source, dest, 4), dux::EReadError);
  }
  for (bool compress : {true, false}) {
    TDUXMemoryStream source(compress ? plain : packed);
    FailingStream shortDest(FailingStream::ShortWrite), throwingDest(FailingStream::ThrowOnWrite);
    try {
      compress ? LzmaCompressStream(source, shortDest, 4) : LzmaDecompressStream(source, shortDest, plain.size());
      FAIL();
    } catch (const dux::EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), u"LZMA Error (9)");
    }
    // The short-write attempt consumed part of the source, so it is rewound before the throwing
    // destination is tried.
    source.SetPosition(0);
    EXPECT_THROW(compress ? LzmaCompressStream(source, throwingDest, 4)
                          : LzmaDecompressStream(source, throwingDest, plain.size()),
                 dux::EWriteError);
  }
}

TEST(TSetupKey, CarriesItsPositionAcrossCalls) {
  std::string whole(25, '\0'), pieces(25, '\0');
  TSetupKey a, b;
  a.Init(u"0123456789");
  a.Apply(whole.data(), 25);
  EXPECT_EQ(whole.substr(0, 12), "012345678901");
  EXPECT_EQ(a.Index, 5);
  b.Init(u"0123456789");
  b.Apply(pieces.data(), 3);
  b.Apply(pieces.data() + 3, 0);
  // Applied in pieces of 3, 0 and 22 bytes, the key continues where it stopped and gives the same
  // bytes as one call of 25, which leaves the position at 25 mod 10 = 5.
  b.Apply(pieces.data() + 3, 22);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(std::u16string(kSetupPackageKey).size(), 10u);
}

}  // namespace
}  // namespace setup

/*
 * Tests the setup package from end to end. Build packs entries with TSetupPackageBuilder, and Read
 * parses bytes with TSetupPackageReader. RawPackage and Inner wrap or unwrap an inner stream
 * directly through the LZMA and key layers, so tests can craft tables that no builder writes or
 * inspect what the builder wrote. ExtractOrFail checks on every lookup that the copying Extract
 * and the viewing Open agree. The reader tests feed damaged headers, wrong keys, flipped bits and
 * out-of-range tables and offsets, and they accept only the package's error types, never wrong
 * contents.
 */
#include "package/package.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "dux/crc32.h"
#include "dux/file_stream.h"
#include "package/little_endian.h"
#include "package/lzma_stream.h"

namespace setup {
namespace {

using dux::TDUXMemoryStream;

constexpr char16_t kTestKey[] = u"5550123498";

struct Entry {
  dux::String name;
  std::string bytes;
};

// Entries are added in vector order, so table indices follow the vector. Commit writes the whole
// package, header included, into the memory stream.
std::string Build(const std::vector<Entry>& entries, dux::StringView key = kTestKey, int level = 4) {
  TSetupPackageBuilder builder{dux::String(key)};
  for (const Entry& e : entries) {
    TDUXMemoryStream s(e.bytes);
    builder.Add(s, e.name);
  }
  TDUXMemoryStream out;
  builder.Commit(out, level);
  return out.Bytes();
}

// A package around an inner stream of our choosing, for tables that no builder would write.
std::string RawPackage(const std::string& inner, dux::StringView key = kTestKey) {
  // The header holds what Load checks: the magic, then the CRC32 of the uncompressed inner stream
  // at offset 4 and its length at offset 8, both little-endian.
  uint8_t header[12] = {'I', 'P', 'K', '5'};
  StoreLE(header + 4, dux::TDUXHashCRC32::HashOf(inner.data(), inner.size()));
  StoreLE(header + 8, uint32_t(inner.size()));
  TDUXMemoryStream source(inner), out(std::string(reinterpret_cast<char*>(header), 12));
  // Seeking to the end makes the compressed, scrambled body follow the 12 header bytes instead of
  // overwriting them.
  out.Seek(0, dux::SeekOrigin::End);
  LzmaCompressStream(source, out, 4, KeyPreprocessor(key));
  return out.Bytes();
}

// The inner stream of a package, unscrambled and decompressed without any check.
std::string Inner(const std::string& package, dux::StringView key = kTestKey) {
  // Skips the 12-byte header and trusts its size field, so neither the magic nor the checksum is
  // checked.
  TDUXMemoryStream source(package.substr(12)), out;
  LzmaDecompressStream(source, out, LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(package.data()) + 8),
                       KeyPreprocessor(key));
  return out.Bytes();
}

std::unique_ptr<TSetupPackageReader> Read(const std::string& package, dux::StringView key = kTestKey) {
  TDUXMemoryStream source(package);
  return std::make_unique<TSetupPackageReader>(source, key);
}

// The entry as a copy (Extract), which must equal what a view of it (Open) reads.
std::string ExtractOrFail(const TSetupPackageReader& reader, dux::StringView name) {
  std::unique_ptr<TDUXMemoryStream> s;
  std::unique_ptr<dux::TDUXStream> view;
  // Both calls must agree on whether the name exists. On a miss s stays empty, so the early return
  // keeps view from being dereferenced.
  EXPECT_EQ(reader.Extract(name, s), reader.Open(name, view));
  if (!s) return "<missing>";
  // An extracted copy starts at position 0, ready to be read.
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(view->ReadToEnd(), s->Bytes());
  return s->Bytes();
}

TEST(TSetupPackage, RoundTripsNamesDuplicatesAndEmptyEntries) {
  // 65535 units is the longest name the builder accepts (65536 is refused below), and the
  // 70000-byte body is longer than 65535 bytes.
  const dux::String longName(65535, u'n');
  // Install.xml and install.XML differ only in case. The lookups below show that names match
  // regardless of case, Cyrillic letters included, that both duplicates are kept (count 5) and
  // that the first one is found.
  const std::vector<Entry> entries = {
      {u"Install.xml", "<install/>"},
      {u"Languages\\\u0420\u0443\u0441\u0441\u043a\u0438\u0439.lng", "[Common]\r\nA1=\xd0\x9f\r\n"},
      {u"Empty.txt", ""},
      {u"install.XML", "second"},
      {longName, std::string(70000, 'x')},
  };
  const auto reader = Read(Build(entries));
  ASSERT_EQ(reader->FileTable().Count(), 5);
  EXPECT_EQ(ExtractOrFail(*reader, u"install.xml"), "<install/>");
  EXPECT_EQ(ExtractOrFail(*reader, u"LANGUAGES\\\u0440\u0443\u0441\u0441\u043a\u0438\u0439.LNG"),
            "[Common]\r\nA1=\xd0\x9f\r\n");
  EXPECT_EQ(ExtractOrFail(*reader, u"Empty.txt"), "");
  EXPECT_EQ(ExtractOrFail(*reader, longName), std::string(70000, 'x'));
  // Index 4 is the long name, because entries keep the order in which they were added.
  EXPECT_EQ(reader->FileTable().Items(4).Name.size(), 65535u);
  EXPECT_TRUE(reader->Exists(u"EMPTY.TXT"));
  // A prefix of a name does not match it.
  EXPECT_FALSE(reader->Exists(u"Empty.tx"));
  std::unique_ptr<TDUXMemoryStream> none;
  EXPECT_FALSE(reader->Extract(u"Missing.txt", none));
  // A failed Extract leaves the out pointer null.
  EXPECT_EQ(none, nullptr);
}

TEST(TSetupPackage, EmptyPackageAndLevel4Header) {
  const std::string package = Build({});
  EXPECT_EQ(package.substr(0, 4), "IPK5");
  // An empty package's inner stream is a zero entry count followed by the 4-byte table length 4,
  // which LoadFileTable reads from the end.
  EXPECT_EQ(Inner(package), std::string("\x00\x00\x00\x00\x04\x00\x00\x00", 8));
  EXPECT_EQ(Read(package)->FileTable().Count(), 0);
  // Level 4's property bytes 5D 00 00 40 00, scrambled from the first byte after the header.
  std::string props = package.substr(12, 5);
  // XORing again with a fresh key from index 0 undoes the scrambling, because the property bytes
  // are the first bytes the key touched.
  TSetupKey key;
  key.Init(kTestKey);
  key.Apply(props.data(), 5);
  EXPECT_EQ(props, std::string("\x5D\x00\x00\x40\x00", 5));
}

TEST(TSetupPackage, InnerStreamHasContentsTableAndLength) {
  const std::string inner = Inner(Build({{u"a", "12"}, {u"b", "3"}}));
  // Count 2, then for each entry a 16-bit name length, the name in UTF-16LE, a 64-bit offset and a
  // 64-bit size: a at offset 0 for 2 bytes, b at offset 2 for 1 byte.
  const std::string table = std::string("\x02\x00\x00\x00", 4) +
                            std::string(
                                "\x01\x00"
                                "a\x00",
                                4) +
                            std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 16) +
                            std::string(
                                "\x01\x00"
                                "b\x00",
                                4) +
                            std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 16);
  // The contents come first, concatenated in order, then the table, then its length: 4 + 2 × (2 +
  // 2 + 8 + 8) = 44 = 0x2C.
  EXPECT_EQ(inner, "123" + table + std::string("\x2C\x00\x00\x00", 4));
}

TEST(TSetupPackage, ChecksumWithTopBitSetStillMatches) {
  // Tries one-letter bodies until a CRC32 has its top bit set, so that the reader is exercised
  // with a checksum that would be negative as a signed 32-bit value.
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string package = Build({{u"f", std::string(3, c)}});
    if (LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(package.data()) + 4) < 0x80000000u) continue;
    EXPECT_EQ(ExtractOrFail(*Read(package), u"f"), std::string(3, c));
    return;
  }
  FAIL() << "no checksum with the top bit set";
}

TEST(TSetupPackageBuilder, RefusesLongNamesAndStaysUsableAfterCommit) {
  TSetupPackageBuilder builder(kTestKey);
  TDUXMemoryStream one("one");
  builder.Add(one, u"one");
  TDUXMemoryStream tooLong("x");
  // A name of 65536 UTF-16 units is one past the limit and is refused with EInvalidOperation.
  EXPECT_THROW(builder.Add(tooLong, dux::String(65536, u'n')), dux::EInvalidOperation);
  TDUXMemoryStream first, second;
  builder.Commit(first, 4);
  // Committing twice gives identical bytes, so Commit leaves the builder's entries in place.
  builder.Commit(second, 4);
  EXPECT_EQ(first.Bytes(), second.Bytes());
  TDUXMemoryStream two("two");
  // Adding after a commit extends the same builder; the count of 2 below shows that the refused
  // name was not kept.
  builder.Add(two, u"two");
  TDUXMemoryStream third;
  // Level 0 also produces a package the reader accepts.
  builder.Commit(third, 0);
  const auto reader = Read(third.Bytes());
  ASSERT_EQ(reader->FileTable().Count(), 2);
  EXPECT_EQ(ExtractOrFail(*reader, u"one"), "one");
  EXPECT_EQ(ExtractOrFail(*reader, u"two"), "two");
}

TEST(TSetupPackageBuilder, CommitsToFilesAndNamesTheOneItCannotCreate) {
  // The random suffix keeps repeated or parallel runs from sharing a folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("vorn_package_test_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const dux::String path = (dir / "Uninstall.dat").u16string();
  TSetupPackageBuilder builder(kSetupPackageKey);
  TDUXMemoryStream ini("[Files]\r\n");
  builder.Add(ini, u"Uninstall.ini");
  builder.Commit(path, 4);
  {
    dux::TDUXFileStream file(path, dux::FileMode::OpenRead);
    TSetupPackageReader reader(file);  // the program's own key
    EXPECT_EQ(ExtractOrFail(reader, u"UNINSTALL.INI"), "[Files]\r\n");
  }
  // The parent folder does not exist, so creating the file fails, and the error message must
  // contain the path.
  const dux::String bad = (dir / "missing" / "x.dat").u16string();
  try {
    builder.Commit(bad, 4);
    FAIL();
  } catch (const dux::EFCreateError& e) {
    EXPECT_NE(e.Message().find(bad), dux::String::npos);
  }
  std::filesystem::remove_all(dir);
}

// Accepts three failure kinds, since a wrong key can be noticed by different layers: the
// corruption error, an error from the LZMA decoder, or a stream read error. Any other exception
// escapes and fails the test.
void ExpectReadFailure(const std::string& package, const char* what, dux::StringView key = kTestKey) {
  try {
    Read(package, key);
    ADD_FAILURE() << what << ": read without error";
  } catch (const ESetupPackageReadError& e) {
    EXPECT_EQ(e.Message(), u"Package was corrupted") << what;
  } catch (const dux::EInvalidOperation& e) {
    EXPECT_EQ(e.Message().substr(0, 12), u"LZMA Error (") << what;
  } catch (const dux::EReadError&) {
  }
}

template <typename E>
void ExpectThrows(const std::string& package, const char* what) {
  EXPECT_THROW(Read(package), E) << what;
}

TEST(TSetupPackageReader, FailsOnBadHeadersAndBodies) {
  const std::string good = Build({{u"Install.xml", std::string(5000, 'i')}, {u"b", "bbbb"}});
  auto patched = [&](size_t at, uint32_t value) {
    std::string p = good;
    StoreLE(reinterpret_cast<uint8_t*>(p.data()) + at, value);
    return p;
  };
  const uint32_t size = LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(good.data()) + 8);
  const uint32_t crc = LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(good.data()) + 4);
  // Input too short for the 12-byte header raises the stream's read error, not the corruption
  // error.
  ExpectThrows<dux::EReadError>("", "empty");
  ExpectThrows<dux::EReadError>(good.substr(0, 11), "short header");
  ExpectThrows<ESetupPackageReadError>("IPK4" + good.substr(4), "magic");
  // With no body, any nonzero size exceeds 0 × kMaxExpansion, so Load decodes as a stream, and the
  // output comes out short.
  ExpectThrows<ESetupPackageReadError>(good.substr(0, 12), "no body");
  ExpectThrows<ESetupPackageReadError>(good.substr(0, good.size() / 2), "truncated");
  // One byte more or fewer than the real inner length fails the size comparison after decoding.
  ExpectThrows<ESetupPackageReadError>(patched(8, size + 1), "size too large");
  ExpectThrows<ESetupPackageReadError>(patched(8, size - 1), "size too small");
  // 0xFFFFFFFF is far beyond what this body may expand to, so the stream path runs instead of a 4
  // GiB resize.
  ExpectThrows<ESetupPackageReadError>(patched(8, 0xFFFFFFFFu), "size 4 GiB");
  ExpectThrows<ESetupPackageReadError>(patched(4, crc ^ 1), "checksum");
  // Other keys unscramble the body into different bytes, which fail in the decoder, in the size or
  // checksum check, or in the table.
  for (const char16_t* other : {u"5550123499", u"0000000000", u"9999999999"})
    ExpectReadFailure(good, "another key", other);
}

// A header that claims 4 GiB over a 100-byte body, whose own properties claim a 4 GiB dictionary.
TEST(TSetupPackageReader, HostileSizesOverATinyBodyFailFast) {
  std::string body = std::string("\x5D\xFF\xFF\xFF\xFF", 5) + std::string(95, '\x55');
  TSetupKey key;
  key.Init(kTestKey);
  // Scrambled with the test key, so the reader turns it back into these plain bytes.
  key.Apply(body.data(), int64_t(body.size()));
  // 0xFFFFFFFF over 100 bytes exceeds 100 × 8192 = 819200, so Load takes the stream path rather
  // than reserving 4 GiB.
  ExpectThrows<ESetupPackageReadError>(std::string("IPK5\x01\x02\x03\x04\xFF\xFF\xFF\xFF", 12) + body, "hostile");
}

TEST(TSetupPackageReader, EveryFlippedBitFailsOrLeavesTheContentsIntact) {
  const std::vector<Entry> entries = {{u"a.txt", "alpha alpha alpha"}, {u"b.bin", std::string("\x01\x02\x03", 3)}};
  const std::string good = Build(entries);
  // Flips the lowest and the highest bit of every byte, header included. Each result must either
  // raise an expected error or still yield the original contents.
  for (size_t i = 0; i < good.size(); ++i) {
    for (int bit : {0, 7}) {
      std::string p = good;
      p[i] = char(p[i] ^ (1 << bit));
      try {
        const auto reader = Read(p);
        for (const Entry& e : entries) EXPECT_EQ(ExtractOrFail(*reader, e.name), e.bytes) << i;
      } catch (const ESetupPackageReadError&) {
      } catch (const dux::EInvalidOperation& e) {
        EXPECT_EQ(e.Message().substr(0, 12), u"LZMA Error (") << i;
      }
    }
  }
}

TEST(TSetupPackageReader, TablesBeyondTheDataAreReadErrors) {
  const std::string cases[] = {
      std::string("\x01\x02", 2),                          // shorter than L
      std::string("abc\xe8\x03\x00\x00", 7),               // L = 1000
      std::string("abc\xfb\xff\xff\xff", 7),               // L = -5
      std::string("\xff\xff\xff\x7f\x04\x00\x00\x00", 8),  // N = 2^31-1, nothing behind
      std::string("\x01\x00\x00\x00\x05\x00"
                  "ab"
                  "\x08\x00\x00\x00",
                  12),  // name runs past the end
  };
  // RawPackage gives each case a correct header and checksum, so the failure can only come from
  // locating or parsing the table, and it must be the read error.
  for (const std::string& inner : cases) ExpectThrows<dux::EReadError>(RawPackage(inner), inner.c_str());
}

TEST(TSetupPackageReader, EntriesOutsideTheDataFailOnExtract) {
  struct Case {
    int64_t offset, size;
  } cases[] = {{-1, 2}, {0, -1}, {0, 1000}, {INT64_MAX, 1}, {3, INT64_MAX}, {1, 0x7FFFFFFFFFFFFFF0}};
  for (const Case& c : cases) {
    TSetupPackageFileTable table;
    TSetupPackageFileTableItem& item = table.Add();
    item.Name = u"bad";
    item.Offset = c.offset;
    item.Size = c.size;
    TDUXMemoryStream t;
    table.SaveToStream(t);
    // Three data bytes, the saved table, then its length as a 32-bit little-endian value. One low
    // byte suffices because this one-entry table is far shorter than 256 bytes.
    const std::string inner = "xyz" + t.Bytes() + std::string(1, char(t.Size())) + std::string(3, '\0');
    const auto reader = Read(RawPackage(inner));
    // Loading accepts the table; the entry's range is checked only when it is read.
    EXPECT_TRUE(reader->Exists(u"bad"));
    std::unique_ptr<TDUXMemoryStream> s;
    EXPECT_THROW(reader->Extract(u"bad", s), dux::EReadError) << c.offset << "/" << c.size;
    std::unique_ptr<dux::TDUXStream> view;
    EXPECT_THROW(reader->Open(u"bad", view), dux::EReadError) << c.offset << "/" << c.size;
  }
}

TEST(TSetupPackageReader, ReadsFromTheCurrentPositionAndIgnoresTrailingBytes) {
  const std::string package = Build({{u"f", "data"}});
  TDUXMemoryStream source("PREFIX" + package + "TRAILER");
  // Position 6 is just past PREFIX, and the trailing bytes do not disturb the result.
  source.SetPosition(6);
  TSetupPackageReader reader(source, kTestKey);
  EXPECT_EQ(ExtractOrFail(reader, u"F"), "data");
}

}  // namespace
}  // namespace setup

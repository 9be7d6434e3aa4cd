/*
 * Tests the resource reader and rewriter on a hand-built PE32+ image, which MinimalProgram lays
 * out byte by byte with Put16 and Put32, while Get32 and OffsetOf read saved output back the way
 * the loader would. Each test starts from a fresh copy, changes resources or one header field, and
 * checks what Save writes: resources found again, .reloc moved and page-aligned, no time stamp,
 * bytes independent of call order, bad images refused. The last test chains Save with the
 * signature-record helpers.
 */
#include "dux/pe_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace dux {
namespace {

// Stores v little-endian, low byte first, as PE header fields are stored; b must already reach at
// + 4.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(uint8_t(v));
  b[at + 1] = char(uint8_t(v >> 8));
}
// Reads from the high byte down so each shift leaves the low byte last: bytes 78 56 34 12 give
// 0x12345678.
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

// The COFF header follows the signature at 0x40, the optional header follows its 20 bytes, and the
// section table follows the 240-byte PE32+ optional header.
constexpr size_t kCoff = 0x44, kOptional = 0x58, kSections = kOptional + 240;
// Placed at the raw start of .reloc; finding it again at the new offset shows the relocations
// moved intact.
const std::string kRelocBytes = "RELOCATIONS!";

// The smallest program of the shape the GNU linker makes: .text, .rsrc (an empty resource directory) and
// .reloc last, with a time stamp.
std::string MinimalProgram() {
  std::string b(0x800, '\0');
  b[0] = 'M', b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(b, kCoff, 0x8664);
  Put16(b, kCoff + 2, 3);
  Put32(b, kCoff + 4, 0x12345678);
  Put16(b, kCoff + 16, 240);
  Put16(b, kOptional, 0x20B);
  Put32(b, kOptional + 32, 0x1000);
  Put32(b, kOptional + 36, 0x200);
  Put32(b, kOptional + 56, 0x4000);
  Put32(b, kOptional + 60, 0x200);
  Put32(b, kOptional + 108, 16);
  // Data directories start at +112, eight bytes each: index 2 is the resources (16 zero bytes, a
  // directory with no entries) and index 5 the relocations.
  Put32(b, kOptional + 112 + 16, 0x2000), Put32(b, kOptional + 112 + 20, 16);
  Put32(b, kOptional + 112 + 40, 0x3000), Put32(b, kOptional + 112 + 44, uint32_t(kRelocBytes.size()));
  const struct {
    const char* name;
    uint32_t va, size, raw;
  } sections[] = {{".text", 0x1000, 0x10, 0x200}, {".rsrc", 0x2000, 16, 0x400}, {".reloc", 0x3000, 12, 0x600}};
  for (size_t i = 0; i < 3; ++i) {
    // Each 40-byte header holds virtual size at +8, RVA at +12, raw size at +16 and raw offset at
    // +20.
    const size_t h = kSections + 40 * i;
    b.replace(h, std::string(sections[i].name).size(), sections[i].name);
    Put32(b, h + 8, sections[i].size), Put32(b, h + 12, sections[i].va);
    Put32(b, h + 16, 0x200), Put32(b, h + 20, sections[i].raw);
  }
  b.replace(0x600, kRelocBytes.size(), kRelocBytes);
  return b;
}

// The file offset of an RVA, through the section table.
size_t OffsetOf(const std::string& b, uint32_t rva) {
  // Only three headers are walked, as every program here has three sections; RVA 0x3000 maps to
  // 0x3000 - 0x3000 + 0x600 = 0x600.
  for (size_t i = 0; i < 3; ++i) {
    const size_t h = kSections + 40 * i;
    if (rva >= Get32(b, h + 12) && rva < Get32(b, h + 12) + Get32(b, h + 8))
      return rva - Get32(b, h + 12) + Get32(b, h + 20);
  }
  return std::string::npos;
}

TEST(TPeResources, WrittenResourcesReadBackAndTheRelocationsMoveWithTheSection) {
  const std::string program = MinimalProgram();
  TPeResources resources(program);
  const std::string big(100000, 'p');
  resources.Set(kRtRcData, u"product", kLangEnglishUS, big);
  resources.Set(kRtRcData, u"SETUP", kLangEnglishUS, "setup bytes");
  resources.Set(kRtVersion, uint16_t(1), kLangEnglishUS, "version");
  const std::string saved = resources.Save();

  const TPeResources reread(saved);
  std::string_view data;
  ASSERT_TRUE(reread.Find(kRtRcData, u"PRODUCT", kLangEnglishUS, data));  // names are kept in upper case
  EXPECT_EQ(data, big);
  ASSERT_TRUE(reread.Find(kRtRcData, u"SETUP", kLangEnglishUS, data));
  EXPECT_EQ(data, "setup bytes");
  ASSERT_TRUE(reread.Find(kRtVersion, uint16_t(1), kLangEnglishUS, data));
  EXPECT_EQ(data, "version");

  const uint32_t relocRva = Get32(saved, kOptional + 112 + 40);
  // The 100000-byte package pushes .rsrc past 0x2000 + 100000, so .reloc must land on a later
  // page.
  EXPECT_GT(relocRva, 0x2000u + big.size());
  EXPECT_EQ(relocRva % 0x1000, 0u);
  ASSERT_NE(OffsetOf(saved, relocRva), std::string::npos);
  EXPECT_EQ(saved.substr(OffsetOf(saved, relocRva), kRelocBytes.size()), kRelocBytes);
  EXPECT_EQ(Get32(saved, kOptional + 56), relocRva + 0x1000);  // SizeOfImage ends after .reloc
  EXPECT_EQ(Get32(saved, kCoff + 4), 0u);                      // no time stamp
  EXPECT_NE(Get32(saved, kOptional + 64), 0u);                 // a checksum
  EXPECT_EQ(saved.size() % 0x200, 0u);
}

TEST(TPeResources, TheSameResourcesGiveTheSameBytesWhateverTheOrderTheyCameIn) {
  const std::string program = MinimalProgram();
  // Two readers of the same bytes get the same four resources in reverse order; the ordered maps
  // make both Save results match.
  TPeResources a(program), b(program);
  a.Set(kRtVersion, uint16_t(1), 0, "v");
  a.Set(kRtRcData, u"SETUP", 0, "s");
  a.Set(kRtRcData, u"PRODUCT", 0, "p");
  a.Set(kRtRcData, uint16_t(7), 0, "n");
  b.Set(kRtRcData, uint16_t(7), 0, "n");
  b.Set(kRtRcData, u"PRODUCT", 0, "p");
  b.Set(kRtRcData, u"SETUP", 0, "s");
  b.Set(kRtVersion, uint16_t(1), 0, "v");
  const std::string saved = a.Save();
  EXPECT_EQ(saved, b.Save());
  EXPECT_EQ(TPeResources(saved).Save(), saved);  // read and written again, nothing moves
}

TEST(TPeResources, RemovingTheProductLeavesTheRestAndShrinksTheProgram) {
  const std::string program = MinimalProgram();
  TPeResources full(program);
  full.Set(kRtRcData, u"SETUP", 0, "setup");
  full.Set(kRtRcData, u"PRODUCT", 0, std::string(50000, 'x'));
  const std::string saved = full.Save();

  TPeResources without(saved);
  // Names are upper-cased on construction, so "Product" removes what was set as "PRODUCT", and the
  // second call finds nothing.
  EXPECT_TRUE(without.Remove(kRtRcData, u"Product"));
  EXPECT_FALSE(without.Remove(kRtRcData, u"PRODUCT"));
  const std::string smaller = without.Save();
  // Without the 50000-byte package the file falls below 0x1000 bytes, so Save shrinks the section
  // rather than keeping its old size.
  EXPECT_LT(smaller.size(), 0x1000u);
  std::string_view data;
  EXPECT_FALSE(TPeResources(smaller).Find(kRtRcData, u"PRODUCT", 0, data));
  ASSERT_TRUE(TPeResources(smaller).Find(kRtRcData, u"SETUP", 0, data));
  EXPECT_EQ(data, "setup");
  EXPECT_EQ(smaller.substr(OffsetOf(smaller, Get32(smaller, kOptional + 112 + 40)), kRelocBytes.size()), kRelocBytes);
}

TEST(TPeResources, RefusesProgramsItCannotRewrite) {
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
  } cases[] = {
      {"no MZ", 0, 0, 2},
      {"32-bit", kOptional, 0x10B, 2},
      {"signed", kOptional + 112 + 36, 0x100, 4},
      {"symbols", kCoff + 8, 0x700, 4},
      {"a code section after the resources", kSections + 80, 0x7865742E /* ".tex" */, 4},
      {"resources beyond the file", kSections + 40 + 20, 0x10000, 4},
  };
  for (const auto& c : cases) {
    std::string program = MinimalProgram();
    // A 16-bit write hits the MZ signature or the magic; ".tex" over ".rel" renames the last
    // section, and raw offset 0x10000 lies past the 0x800-byte file.
    c.width == 2 ? Put16(program, c.at, uint16_t(c.value)) : Put32(program, c.at, c.value);
    // EXPECT_THROW spans both the constructor and Save, so either may raise.
    EXPECT_THROW(TPeResources(program).Save(), EPeImageError) << c.what;
  }
}

// What a signing tool does: the checksum and the certificate directory set, the certificate table appended.
std::string Signed(std::string program, const std::string& table, uint32_t checksum) {
  // The certificate directory holds a file offset, not an RVA, so the old file size names the
  // table appended after it.
  Put32(program, kOptional + 112 + 32, uint32_t(program.size()));
  Put32(program, kOptional + 112 + 36, uint32_t(table.size()));
  Put32(program, kOptional + 64, checksum);
  return program + table;
}

// The uninstaller is the signed Setup.exe without its product package; the release signs those bytes
// beforehand, and the record it leaves turns them into that signed program.
TEST(TPeResources, ASignatureRecordSignsTheProgramDerivedFromASignedOne) {
  const std::string stub = MinimalProgram();
  TPeResources release(stub);
  release.Set(kRtRcData, u"SETUP", 0, "setup");
  const std::string uninstaller = release.Save();
  const std::string signedUninstaller = Signed(uninstaller, std::string(24, 'U'), 0xC0FFEE);
  const std::string record = MakeSignatureRecord(uninstaller, signedUninstaller);
  // Twenty bytes of fields plus the 24-byte table: 44 bytes.
  EXPECT_LT(record.size(), 64u);
  release.Set(kRtRcData, u"PRODUCT", 0, std::string(5000, 'p'));
  const std::string setup = Signed(release.Save(), std::string(24, 'S'), 0xBEEF);
  EXPECT_TRUE(IsSignedImage(setup));
  EXPECT_FALSE(IsSignedImage(uninstaller));
  EXPECT_THROW(TPeResources{setup}, EPeImageError);  // a change would break the signature unseen

  // After the table is dropped and PRODUCT removed, Save must give exactly the bytes signed
  // earlier, or the record cannot apply.
  TPeResources derived(setup, true);
  derived.Remove(kRtRcData, u"PRODUCT");
  std::string image = derived.Save();
  EXPECT_EQ(image, uninstaller);
  EXPECT_TRUE(ApplySignatureRecord(image, record));
  EXPECT_EQ(image, signedUninstaller);

  // Same length as the uninstaller but other bytes, so only the CRC-32 rejects the record.
  std::string other = setup.substr(0, uninstaller.size());  // other bytes: the record does not fit
  EXPECT_FALSE(ApplySignatureRecord(other, record));
  EXPECT_EQ(other, setup.substr(0, uninstaller.size()));
  std::string changed = signedUninstaller;
  changed[0x210] ^= 1;  // the signing tool changed more than the signature
  EXPECT_THROW(MakeSignatureRecord(uninstaller, changed), EPeImageError);
  std::string misplaced = setup;
  // Offset 0x100 lies inside the headers, so the table is not the file's tail and even
  // dropSignature refuses it.
  Put32(misplaced, kOptional + 112 + 32, 0x100);  // a certificate table that is not at the end
  EXPECT_THROW(TPeResources(misplaced, true), EPeImageError);
}

}  // namespace
}  // namespace dux

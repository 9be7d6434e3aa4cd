/*
 * Tests ImageMachine on small images written to a fresh temporary folder. The cases cover both
 * machines, a header exactly at and just past the end, a far offset, a wrong signature, a missing
 * MZ, short, empty and missing files. A further test checks the exact regsvr32 command line.
 */
#include "core/setup_active_x.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace setup {
namespace {

namespace fs = std::filesystem;

// The first bytes of an image: "MZ", e_lfanew at 0x3C, then "PE\0\0" and the machine at that offset.
std::string Image(uint32_t peOffset, const std::string& signature, uint16_t machine, size_t size) {
  std::string bytes(size, '\0');
  if (size >= 2) bytes.replace(0, 2, "MZ");
  // e_lfanew is written little-endian, one byte per step, and bytes past the end are skipped.
  for (int i = 0; i < 4 && 0x3C + i < int(size); ++i) bytes[0x3C + i] = char(peOffset >> (8 * i));
  const std::string header = signature + char(machine & 0xFF) + char(machine >> 8);
  // Header bytes beyond the file are dropped, which builds the cut-off case: at offset 0xFB in
  // 0x100 bytes, only five of the six bytes fit.
  for (size_t i = 0; i < header.size() && peOffset + i < size; ++i) bytes[peOffset + i] = header[i];
  return bytes;
}

TEST(SetupActiveX, ImageMachineReadsThePeHeader) {
  // The random suffix keeps concurrent or earlier runs from sharing one folder.
  const fs::path folder = fs::temp_directory_path() / ("vorn_image_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const std::string pe("PE\0\0", 4);
  const struct {
    const char* name;
    std::string bytes;
    std::optional<uint16_t> expected;
  } cases[] = {
      {"32-bit", Image(0x80, pe, 0x014c, 0x100), TSetupActiveX::kMachineI386},
      {"64-bit", Image(0x80, pe, 0x8664, 0x100), TSetupActiveX::kMachineAmd64},
      {"header right at the end", Image(0xFA, pe, 0x014c, 0x100), TSetupActiveX::kMachineI386},
      {"header cut off", Image(0xFB, pe, 0x014c, 0x100), std::nullopt},
      {"offset far beyond the file", Image(0xFFFFFFF0, pe, 0x014c, 0x100), std::nullopt},
      {"no PE signature", Image(0x80, std::string("NE\0\0", 4), 0x014c, 0x100), std::nullopt},
      {"no MZ", std::string(0x100, 'x'), std::nullopt},
      {"shorter than a DOS header", "MZ", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const fs::path file = folder / "image.dll";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // ImageMachine opens it. Each case overwrites the same file.
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_EQ(TSetupActiveX::ImageMachine(dux::FromUtf8(file.string())), c.expected) << c.name;
  }
  EXPECT_EQ(TSetupActiveX::ImageMachine(dux::FromUtf8((folder / "missing.dll").string())), std::nullopt);
  fs::remove_all(folder);
}

TEST(SetupActiveX, The32BitUnregistrationQuotesBothPaths) {
  EXPECT_EQ(TSetupActiveX::Unregister32CommandLine(u"C:\\Windows\\SysWOW64", u"C:\\Program Files\\VORN\\System\\m.dll"),
            u"\"C:\\Windows\\SysWOW64\\regsvr32.exe\" /s /u \"C:\\Program Files\\VORN\\System\\m.dll\"");
}

}  // namespace
}  // namespace setup

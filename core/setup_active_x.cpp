/*
 * Reads a PE image's machine field through its DOS and PE headers, and builds the quoted regsvr32
 * command line that unregisters a 32-bit library.
 */
#include "core/setup_active_x.h"

#include <cstring>

#include "dux/exception.h"
#include "dux/file_stream.h"
#include "dux/path.h"

namespace setup {

std::optional<uint16_t> TSetupActiveX::ImageMachine(const dux::String& path) {
  try {
    dux::TDUXFileStream file(path, dux::FileMode::OpenRead);
    // The DOS header's e_lfanew (offset 0x3C) points at "PE\0\0", followed by the COFF header's Machine.
    unsigned char dos[0x40];
    if (file.Read(dos, sizeof dos) != sizeof dos || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    const uint32_t peOffset = dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | uint32_t(dos[0x3F]) << 24;
    // Six bytes must fit at the offset: the signature plus Machine. In a 0x100-byte file the last
    // offset accepted is 0xFA. The file already holds at least 0x40 bytes here, so the subtraction
    // cannot go below zero.
    if (peOffset > file.Size() - 6) return std::nullopt;
    file.SetPosition(peOffset);
    unsigned char pe[6];
    if (file.Read(pe, sizeof pe) != sizeof pe || std::memcmp(pe, "PE\0\0", 4) != 0) return std::nullopt;
    return uint16_t(pe[4] | pe[5] << 8);
  } catch (const dux::Exception&) {
    return std::nullopt;
  }
}

dux::String TSetupActiveX::Unregister32CommandLine(dux::StringView system_folder_32, dux::StringView library) {
  return u"\"" + dux::IncludeTrailingDelimiter(dux::String(system_folder_32)) + u"regsvr32.exe\" /s /u \"" +
         dux::String(library) + u"\"";
}

}  // namespace setup

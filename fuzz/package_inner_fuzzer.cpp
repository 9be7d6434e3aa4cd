// The package reader on outside bytes taken as the inner stream: they are wrapped into a package with a
// valid header and body, so that the file table and Extract see them past the checksum.
#include <cstdint>
#include <string>

#include "dux/crc32.h"
#include "dux/memory_stream.h"
#include "fuzz/package_read_all.h"
#include "package/little_endian.h"
#include "package/lzma_stream.h"
#include "package/package.h"

namespace {

std::string Wrap(const std::string& inner) {
  uint8_t header[12] = {'I', 'P', 'K', '5'};
  setup::StoreLE(header + 4, dux::TDUXHashCRC32::HashOf(inner.data(), inner.size()));
  setup::StoreLE(header + 8, uint32_t(inner.size()));
  dux::TDUXMemoryStream source(inner), out(std::string(reinterpret_cast<char*>(header), sizeof header));
  out.Seek(0, dux::SeekOrigin::End);
  setup::LzmaCompressStream(source, out, 0, setup::KeyPreprocessor(setup::kSetupPackageKey));
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= 65536) ReadAllEntries(Wrap(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}

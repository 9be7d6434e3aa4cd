// The package reader on outside bytes taken as a whole package file: header, scrambled body, codec.
// package_inner_fuzzer covers what lies behind the checksum.
#include <cstdint>
#include <string>

#include "dux/memory_stream.h"
#include "package/package.h"

namespace {

void ReadAll(const std::string& package) {
  dux::TDUXMemoryStream source(package);
  try {
    setup::TSetupPackageReader reader(source);
    const setup::TSetupPackageFileTable& table = reader.FileTable();
    for (int i = 0; i < table.Count(); ++i) {
      std::unique_ptr<dux::TDUXMemoryStream> stream;
      try {
        reader.Extract(table.Items(i).Name, stream);
      } catch (const dux::EReadError&) {
      }
    }
  } catch (const dux::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAll(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

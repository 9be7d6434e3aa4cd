// The package reader on outside bytes taken as a whole package file: header, scrambled body, codec.
// package_inner_fuzzer covers what lies behind the checksum.
#include <cstdint>
#include <string>

#include "fuzz/package_read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAllEntries(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

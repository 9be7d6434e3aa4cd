// The package checksum: CRC-32 computed most-significant-bit first (polynomial 0x04C11DB7, initial value 0,
// no reflection, no final XOR). Not the reflected CRC-32 of zip and zlib.
// "123456789" gives 0x89A1897F, "abc" gives 0x2C17398C, no bytes give 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dux {

class TDUXHashCRC32 {
 public:
  TDUXHashCRC32() = delete;

  // Continues `crc` over the bytes; pieces fed one after another give the same value as the whole.
  static uint32_t Update(uint32_t crc, const void* data, size_t size);
  static uint32_t HashOf(const void* data, size_t size) { return Update(0, data, size); }
};

}  // namespace dux

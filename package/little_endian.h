// Little-endian integers of the package format, read and written byte by byte so that the host's own
// byte order never matters.
#pragma once

#include <cstdint>

#include "dux/stream.h"

namespace setup {

template <typename T>
T LoadLE(const uint8_t* p) {
  uint64_t v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = v << 8 | p[i];
  return T(v);
}

template <typename T>
void StoreLE(uint8_t* p, T value) {
  auto v = uint64_t(value);
  for (size_t i = 0; i < sizeof(T); ++i, v >>= 8) p[i] = uint8_t(v);
}

template <typename T>
T ReadLE(dux::TDUXStream& stream) {
  uint8_t b[sizeof(T)];
  stream.ReadBuffer(b, sizeof b);
  return LoadLE<T>(b);
}

template <typename T>
void WriteLE(dux::TDUXStream& stream, T value) {
  uint8_t b[sizeof(T)];
  StoreLE(b, value);
  stream.WriteBuffer(b, sizeof b);
}

}  // namespace setup

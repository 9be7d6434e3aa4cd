// MD5 digests, for telling whether a file on disk already holds the bytes about to be written. On Windows
// the system's cryptographic provider computes them; natively a portable implementation does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dux/stream.h"
#include "dux/text.h"

namespace dux {

using TDUXMD5Digest = std::array<uint8_t, 16>;

class TDUXHashMD5 {
 public:
  // Raises EOSError when the system's provider cannot be had.
  TDUXHashMD5();
  ~TDUXHashMD5();
  TDUXHashMD5(const TDUXHashMD5&) = delete;
  TDUXHashMD5& operator=(const TDUXHashMD5&) = delete;

  void Update(const void* data, size_t size);
  // The digest of everything fed so far; the object is finished afterwards.
  TDUXMD5Digest Final();

  // The digest of a stream from its position to its end, as 32 lower-case hexadecimal digits.
  static String HexOfStream(TDUXStream& stream);
  static String ToHex(const TDUXMD5Digest& digest);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dux

// Unit Lzma: compresses one stream into another with the LZMA SDK and back, with an optional byte
// transformation (the preprocessor) on the compressed side, where the packages apply their key.
//
// Compressed stream: 1 properties byte ((pb * 5 + lp) * 9 + lc), 4 bytes dictionary size (LE), then the
// range-coded data without an end marker; the unpacked size travels elsewhere (the package header).
#pragma once

#include <cstdint>
#include <functional>

#include "dux/stream.h"

namespace setup {

// Transforms count bytes in place.
using TPreprocessor = std::function<void(void* buffer, int64_t count)>;

// Compresses from the source's position to its end into the destination at its position. Levels 0..4 are
// the fast mode (dictionary 16 KiB..4 MiB), 5 and up the normal mode (16, 32, 64 MiB); a negative level
// counts as 5. lc 3, lp 0, pb 2 at every level. The preprocessor sees every compressed byte, the five
// property bytes included. Raises EInvalidOperation "LZMA Error (%d)"; stream errors pass unchanged.
void LzmaCompressStream(dux::TDUXStream& source, dux::TDUXStream& dest, int32_t level,
                        const TPreprocessor& destPreprocessor = nullptr);

// Reads a compressed stream from the source's position and writes exactly unpackedSize bytes to the
// destination, or fewer when the compressed data ends early or is malformed: that is not raised here,
// the caller's size and checksum tests catch it. The preprocessor sees every compressed byte read.
// Raises EInvalidOperation "LZMA Error (%d)" for unsupported properties (4), memory (2) and short
// writes (9); stream errors pass unchanged.
void LzmaDecompressStream(dux::TDUXStream& source, dux::TDUXStream& dest, uint64_t unpackedSize,
                          const TPreprocessor& sourcePreprocessor = nullptr);

// The same into a buffer of exactly unpackedSize bytes, which serves as the decoder's dictionary as well
// (no second buffer, nothing copied). Returns how many bytes were produced: fewer when the compressed data
// ends early or is malformed, which is not raised.
size_t LzmaDecompressInto(dux::TDUXStream& source, void* out, size_t unpackedSize,
                          const TPreprocessor& sourcePreprocessor = nullptr);

}  // namespace setup

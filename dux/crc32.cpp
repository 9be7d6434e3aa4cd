#include "dux/crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DUX_CRC32_CLMUL 1
#include <immintrin.h>
#endif

namespace dux {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// kTables[k][b]: the CRC of byte b followed by k zero bytes, so that eight bytes are folded per step
// (slicing-by-8); kTables[0] is the standard non-reflected table.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b << 24;
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
    t[0][b] = c;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
  return t;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables[0][1] == kPolynomial);

uint32_t UpdateTables(uint32_t crc, const uint8_t* p, size_t size) {
  const auto& t = kTables;
  for (; size >= 8; p += 8, size -= 8) {
    crc ^= uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xFF] ^ t[5][(crc >> 8) & 0xFF] ^ t[4][crc & 0xFF] ^ t[3][p[4]] ^
          t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; size > 0; ++p, --size) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
  return crc;
}

#ifdef DUX_CRC32_CLMUL

// x^n mod P, the folding constants.
constexpr uint64_t XPowModP(unsigned n) {
  uint32_t r = 1;  // x^0
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// Carry-less folding (PCLMULQDQ), about five times the tables' speed. The message is taken as one
// polynomial, first bit highest: a 128-bit block A that lies D bits ahead of the rest is replaced by
// A_hi * (x^(D+64) mod P) + A_lo * (x^D mod P), which leaves the CRC unchanged.
__attribute__((target("pclmul,ssse3"))) __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

__attribute__((target("pclmul,ssse3"))) __m128i Load(const uint8_t* p) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

__attribute__((target("pclmul,ssse3"))) uint32_t UpdateClmul(uint32_t crc, const uint8_t* p, size_t size) {
  auto constants = [](unsigned d) { return _mm_set_epi64x(int64_t(XPowModP(d + 64)), int64_t(XPowModP(d))); };
  const __m128i k512 = constants(512), k384 = constants(384), k256 = constants(256), k128 = constants(128);
  // The running CRC goes into the first 32 bits of the message.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_set_epi32(int(crc), 0, 0, 0));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  for (p += 64, size -= 64; size >= 64; p += 64, size -= 64) {
    x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
    x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
    x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
    x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
  }
  __m128i x = _mm_xor_si128(_mm_xor_si128(Fold(x0, k384), Fold(x1, k256)), _mm_xor_si128(Fold(x2, k128), x3));
  for (; size >= 16; p += 16, size -= 16) x = _mm_xor_si128(Fold(x, k128), Load(p));
  // The CRC of the folded 128 bits, then of the tail.
  uint8_t folded[16];
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(x, reverse));
  return UpdateTables(UpdateTables(0, folded, 16), p, size);
}

bool HasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return has;
}

#endif

}  // namespace

uint32_t TDUXHashCRC32::Update(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
#ifdef DUX_CRC32_CLMUL
  if (size >= 64 && HasClmul()) return UpdateClmul(crc, p, size);
#endif
  return UpdateTables(crc, p, size);
}

}  // namespace dux

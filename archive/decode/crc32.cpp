#include "archive/decode/crc32.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace archive {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

// kSlices[k][b] is the CRC contribution of byte b followed by k zero bytes, so eight bytes can
// be folded in with eight independent lookups.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables MakeSlices() {
  SliceTables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][b] = c;
  }
  for (int k = 1; k < 8; ++k) {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = t[k - 1][b];
      t[k][b] = t[0][c & 0xFF] ^ (c >> 8);
    }
  }
  return t;
}

constexpr SliceTables kSlices = MakeSlices();

}  // namespace

const std::array<uint32_t, 256> kCrcTable = kSlices[0];

#if defined(__x86_64__)
namespace {

#define CRC_FOLDING __attribute__((target("pclmul,sse4.1")))

CRC_FOLDING __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Multiplies the two halves of `lane` by the two halves of `k` and adds `next`: the remainder
// of `lane` moved forward over the distance that `k` stands for.
CRC_FOLDING __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
  __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Carry-less multiplication folds 64 bytes at a time (four 16-byte lanes), then one lane, then
// reduces the 128-bit remainder to 32 bits with a Barrett step. The constants are powers of x
// modulo the polynomial, bit-reflected: x^(4*128+32) and x^(4*128-32) for the four-lane fold,
// x^(128+32) and x^(128-32) for the one-lane fold, x^64, and for the Barrett step the
// polynomial itself and the quotient x^64 / P.
CRC_FOLDING uint32_t CrcFolded(uint32_t crc, const uint8_t* data, size_t size) {
  const __m128i four_lanes = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i one_lane = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i x64 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(data + 16);
  __m128i x3 = Load(data + 32);
  __m128i x4 = Load(data + 48);
  data += 64;
  size -= 64;
  while (size >= 64) {
    x1 = Fold(x1, four_lanes, Load(data));
    x2 = Fold(x2, four_lanes, Load(data + 16));
    x3 = Fold(x3, four_lanes, Load(data + 32));
    x4 = Fold(x4, four_lanes, Load(data + 48));
    data += 64;
    size -= 64;
  }
  x1 = Fold(x1, one_lane, x2);
  x1 = Fold(x1, one_lane, x3);
  x1 = Fold(x1, one_lane, x4);
  while (size >= 16) {
    x1 = Fold(x1, one_lane, Load(data));
    data += 16;
    size -= 16;
  }

  // 128 bits to 64, then to 32 plus a 32-bit carry, then the Barrett reduction.
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, one_lane, 0x10), _mm_srli_si128(x1, 8));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), x64, 0x00),
                     _mm_srli_si128(x1, 4));
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10), low32);
  t = _mm_clmulepi64_si128(t, barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(t, x1), 1));
}

bool HasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

#undef CRC_FOLDING

}  // namespace
#endif

uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t size) {
#if defined(__x86_64__)
  if (size >= 64 && HasCarrylessMultiply()) {
    size_t folded = size & ~size_t{15};
    crc = CrcFolded(crc, data, folded);
    data += folded;
    size -= folded;
  }
#endif
  while (size >= 8) {
    uint32_t lo;
    uint32_t hi;
    std::memcpy(&lo, data, 4);
    std::memcpy(&hi, data + 4, 4);
    lo ^= crc;  // little-endian host: the first byte is the lowest
    crc = kSlices[7][lo & 0xFF] ^ kSlices[6][(lo >> 8) & 0xFF] ^ kSlices[5][(lo >> 16) & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][(hi >> 8) & 0xFF] ^
          kSlices[1][(hi >> 16) & 0xFF] ^ kSlices[0][hi >> 24];
    data += 8;
    size -= 8;
  }
  while (size-- > 0)
    crc = CrcByte(crc, *data++);
  return crc;
}

}  // namespace archive

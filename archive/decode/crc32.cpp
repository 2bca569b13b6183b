#include "archive/decode/crc32.h"

#include <cstring>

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

uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t size) {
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

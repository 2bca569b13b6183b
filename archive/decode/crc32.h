// The ZIP CRC-32 (reflected polynomial 0xEDB88320, as ISO-HDLC): a running value that starts
// at 0xFFFFFFFF and is inverted at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace archive {

inline constexpr uint32_t kCrcStart = 0xFFFFFFFF;

// The standard 256-entry table: the CRC of each byte value on its own.
extern const std::array<uint32_t, 256> kCrcTable;

// Advances a running CRC by one byte.
inline uint32_t CrcByte(uint32_t crc, uint8_t byte) {
  return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

// Advances a running CRC over `size` bytes: 64 at a time by carry-less multiplication where
// the processor has it, else eight at a time through eight tables.
uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace archive

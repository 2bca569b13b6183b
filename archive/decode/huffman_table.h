// Two-level lookup tables for the prefix codes of inflate (Huffman codes) and explode
// (Shannon-Fano codes). A code is given by the bit length of each symbol's code word; code
// words are assigned canonically (shorter first, then by symbol) and sent first bit first, so
// the table is indexed by the next `root_bits` bits of the input, least significant first.
// A code word longer than root_bits leads from its root entry to a second-level table indexed
// by the bits that follow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive {

// One table entry, 32 bits:
//   bits 0-4   bits taken by the code word (in a root entry that leads to a second-level
//              table: root_bits); bits 5-7 stay zero, so the low byte is the shift that
//              drops the code word
//   bits 8-11  extra bits that follow the code word (lengths and distances of inflate), or the
//              index bits of the second-level table a root entry leads to
//   bits 12-15 kind flags (none: a symbol with a value and extra bits)
//   bits 16-31 value: the symbol's payload value, or the second-level table's start
namespace huffman {

inline constexpr uint32_t kLiteral = 1u << 12;     // value is a literal byte
inline constexpr uint32_t kSubtable = 1u << 13;    // value is the start of a second-level table
inline constexpr uint32_t kEndOfBlock = 1u << 14;  // inflate's end-of-block symbol
inline constexpr uint32_t kInvalid = 1u << 15;     // no code word, or a symbol that is an error
inline constexpr uint32_t kExceptional = kSubtable | kEndOfBlock | kInvalid;

constexpr unsigned CodeBits(uint32_t entry) {
  return entry & 0x1F;
}
constexpr unsigned ExtraBits(uint32_t entry) {
  return (entry >> 8) & 0x0F;
}
constexpr unsigned Value(uint32_t entry) {
  return entry >> 16;
}

// A symbol's payload: kind flags, extra bits and value, without the code bits.
constexpr uint32_t Payload(uint32_t flags, unsigned extra_bits, unsigned value) {
  return flags | (extra_bits << 8) | (value << 16);
}

inline constexpr unsigned kMaxCodeBits = 16;
inline constexpr unsigned kMaxSymbols = 288;

enum class Completeness {
  kRequireComplete,  // every code word must be used
  kAllowSingle,      // also accepted: no code at all, or a single code word of one bit
};

// Tables for `count` (at most kMaxSymbols) code lengths; a length of 0 means the symbol has no
// code word. Codes are refused when over-subscribed, or incomplete beyond what `completeness`
// accepts.

// The number of entries the table needs (root and second-level tables together), 0 when the
// code is refused.
size_t TableSize(const uint8_t* lengths, unsigned count, unsigned root_bits,
                 Completeness completeness);

// Fills `table` (room for `capacity` entries); symbol i decodes to payloads[i]. Returns the
// entries used, 0 when the code is refused or does not fit.
size_t BuildTable(const uint8_t* lengths, unsigned count, const uint32_t* payloads,
                  unsigned root_bits, Completeness completeness, uint32_t* table, size_t capacity);

}  // namespace huffman
}  // namespace archive

#include "archive/decode/huffman_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace archive::huffman {
namespace {

using Counts = std::array<unsigned, kMaxCodeBits + 1>;

// The number of code words of each length, and the longest length; false for a length beyond
// kMaxCodeBits.
bool CountLengths(const uint8_t* lengths, unsigned count, Counts& counts, unsigned& longest) {
  counts.fill(0);
  longest = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (lengths[i] > kMaxCodeBits) return false;
    ++counts[lengths[i]];
    if (lengths[i] > longest) longest = lengths[i];
  }
  counts[0] = 0;
  return true;
}

// Index bits of the second-level table that starts with a code word of `length` bits: enough
// for the code words that share its root prefix, given how many of each length are still to be
// placed (`remaining`).
unsigned SubtableBits(unsigned length, unsigned root_bits, unsigned longest,
                      const Counts& remaining) {
  unsigned bits = length - root_bits;
  int room = 1 << bits;
  while (bits + root_bits < longest) {
    room -= static_cast<int>(remaining[bits + root_bits]);
    if (room <= 0) break;
    ++bits;
    room <<= 1;
  }
  return bits;
}

// Advances a bit-reversed code word of `length` bits to the next one in canonical order
// (adding one at the least significant end of the unreversed word).
unsigned NextReversed(unsigned reversed, unsigned length) {
  unsigned increment = 1u << (length - 1);
  while (reversed & increment)
    increment >>= 1;
  return increment != 0 ? (reversed & (increment - 1)) + increment : 0;
}

// Kraft sum: the share of code words left unused, in units of the longest possible code word;
// negative when the code is over-subscribed.
int UnusedCodeSpace(const Counts& counts) {
  int left = 1;
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
    left <<= 1;
    left -= static_cast<int>(counts[len]);
    if (left < 0) return -1;
  }
  return left;
}

// True when a code with `unused` code space left is one that `completeness` accepts.
bool Acceptable(int unused, unsigned longest, Completeness completeness) {
  if (unused == 0) return true;
  bool single = longest <= 1;  // no code word at all, or one of a single bit
  return unused > 0 && completeness == Completeness::kAllowSingle && single;
}

// Walks the canonical code words in order and lays out the tables; with a null `table` it only
// measures them. Returns the number of entries, 0 when they would pass `capacity`. Entries no
// code word reaches are marked invalid; a complete code reaches them all.
size_t LayOut(const uint8_t* lengths, unsigned count, const Counts& counts, unsigned longest,
              bool complete, const uint32_t* payloads, unsigned root_bits, uint32_t* table,
              size_t capacity) {
  const size_t root_size = size_t{1} << root_bits;
  if (root_size > capacity) return 0;
  if (table != nullptr && !complete) std::fill(table, table + root_size, kInvalid);

  // Symbols in canonical order (by length, then by symbol), by counting sort.
  std::array<unsigned, kMaxCodeBits + 2> offsets{};
  for (unsigned len = 1; len <= kMaxCodeBits; ++len)
    offsets[len + 1] = offsets[len] + counts[len];
  std::array<uint16_t, kMaxSymbols> sorted;
  for (unsigned symbol = 0; symbol < count; ++symbol) {
    if (lengths[symbol] != 0) sorted[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
  }
  const unsigned coded = offsets[kMaxCodeBits];

  Counts remaining = counts;
  size_t used = root_size;
  size_t sub_start = 0;
  unsigned sub_bits = 0;
  unsigned current_prefix = ~0u;
  unsigned reversed = 0;  // the current code word, first bit in the lowest position
  for (unsigned k = 0; k < coded; ++k) {
    unsigned symbol = sorted[k];
    unsigned len = lengths[symbol];
    uint32_t payload = table != nullptr ? payloads[symbol] : 0;
    if (len <= root_bits) {
      if (table != nullptr) {
        for (size_t i = reversed; i < root_size; i += size_t{1} << len)
          table[i] = payload | len;
      }
    } else {
      unsigned prefix = reversed & static_cast<unsigned>(root_size - 1);
      if (prefix != current_prefix) {
        current_prefix = prefix;
        sub_bits = SubtableBits(len, root_bits, longest, remaining);
        sub_start = used;
        used += size_t{1} << sub_bits;
        if (used > capacity) return 0;
        if (table != nullptr) {
          table[prefix] =
              Payload(kSubtable, sub_bits, static_cast<unsigned>(sub_start)) | root_bits;
          if (!complete) std::fill(table + sub_start, table + used, kInvalid);
        }
      }
      unsigned sub_len = len - root_bits;
      if (table != nullptr) {
        for (size_t i = reversed >> root_bits; i < (size_t{1} << sub_bits);
             i += size_t{1} << sub_len) {
          table[sub_start + i] = payload | sub_len;
        }
      }
    }
    --remaining[len];
    reversed = NextReversed(reversed, len);
  }
  return used;
}

}  // namespace

size_t TableSize(const uint8_t* lengths, unsigned count, unsigned root_bits,
                 Completeness completeness) {
  Counts counts;
  unsigned longest;
  if (!CountLengths(lengths, count, counts, longest)) return 0;
  int unused = UnusedCodeSpace(counts);
  if (!Acceptable(unused, longest, completeness)) return 0;
  return LayOut(lengths, count, counts, longest, unused == 0, nullptr, root_bits, nullptr,
                SIZE_MAX);
}

size_t BuildTable(const uint8_t* lengths, unsigned count, const uint32_t* payloads,
                  unsigned root_bits, Completeness completeness, uint32_t* table, size_t capacity) {
  Counts counts;
  unsigned longest;
  if (!CountLengths(lengths, count, counts, longest)) return 0;
  int unused = UnusedCodeSpace(counts);
  if (!Acceptable(unused, longest, completeness)) return 0;
  return LayOut(lengths, count, counts, longest, unused == 0, payloads, root_bits, table, capacity);
}

}  // namespace archive::huffman

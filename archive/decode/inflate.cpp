// Inflate: the deflate format of RFC 1951. A stream is a series of blocks, each starting with a
// final-block bit and a two-bit type: 0 stored (byte-aligned LEN, its complement NLEN, then LEN
// raw bytes), 1 compressed with the fixed codes, 2 compressed with codes sent in the block
// header, 3 reserved. Compressed blocks are literal bytes and (length, distance) pairs that copy
// earlier output, up to 32768 bytes back, ended by the end-of-block symbol 256.
//
// The output goes into the 32768-byte window, which is written out each time it fills and once
// after the final block. Any error stops the decoder at once without writing the window: the
// CRC check then rejects the entry.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "archive/decode/decoders.h"
#include "archive/decode/huffman_table.h"
#include "platform/user_interface.h"

namespace archive {
namespace {

using namespace huffman;

constexpr unsigned kWindowSize = 32768;
constexpr unsigned kMaxMatch = 258;
constexpr unsigned kMaxLitLenCodes = 286;
constexpr unsigned kMaxDistanceCodes = 30;
constexpr unsigned kEndOfBlockSymbol = 256;

// First-level lookup bits of each table.
constexpr unsigned kDynamicLitLenBits = 9;
constexpr unsigned kDynamicDistanceBits = 6;
constexpr unsigned kFixedLitLenBits = 7;
constexpr unsigned kFixedDistanceBits = 5;
constexpr unsigned kCodeLengthBits = 7;

// Most entries the dynamic tables can need with these first-level sizes (root table plus the
// largest possible set of second-level tables, for 286 and 30 codes of up to 15 bits).
constexpr size_t kLitLenTableEntries = 852;
constexpr size_t kDistanceTableEntries = 592;

// Bases and extra bits of length symbols 257..285 and distance symbols 0..29.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Order in which the code-length code's lengths are sent.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Payloads {
  uint32_t lit_len[288];
  uint32_t distance[32];
  uint32_t code_length[19];
};

constexpr Payloads MakePayloads() {
  Payloads p{};
  for (unsigned s = 0; s < 256; ++s)
    p.lit_len[s] = Payload(kLiteral, 0, s);
  p.lit_len[kEndOfBlockSymbol] = kEndOfBlock;
  for (unsigned s = 257; s < 286; ++s) {
    p.lit_len[s] = Payload(0, kLengthExtra[s - 257], kLengthBase[s - 257]);
  }
  p.lit_len[286] = p.lit_len[287] = kInvalid;  // only the fixed code has them
  for (unsigned s = 0; s < 30; ++s)
    p.distance[s] = Payload(0, kDistanceExtra[s], kDistanceBase[s]);
  p.distance[30] = p.distance[31] = kInvalid;
  for (unsigned s = 0; s < 19; ++s)
    p.code_length[s] = Payload(0, 0, s);
  return p;
}

constexpr Payloads kPayloads = MakePayloads();

// The fixed codes' tables, laid out once.
struct FixedTables {
  static constexpr size_t kMaxEntries = 1024;
  uint32_t lit_len[kMaxEntries];
  uint32_t distance[kMaxEntries];

  FixedTables() {
    uint8_t lengths[288];
    for (unsigned s = 0; s < 288; ++s)
      lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    BuildTable(lengths, 288, kPayloads.lit_len, kFixedLitLenBits, Completeness::kRequireComplete,
               lit_len, kMaxEntries);
    uint8_t distance_lengths[32];
    std::memset(distance_lengths, 5, sizeof distance_lengths);
    BuildTable(distance_lengths, 32, kPayloads.distance, kFixedDistanceBits,
               Completeness::kRequireComplete, distance, kMaxEntries);
  }
};

const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Copy8(uint8_t* dst, const uint8_t* src) {
  std::memcpy(dst, src, 8);
}
inline void Copy4(uint8_t* dst, const uint8_t* src) {
  std::memcpy(dst, src, 4);
}

// Copies `length` bytes from `distance` bytes back to `dst`, exactly: bytes past dst + length
// are still history that a later match may reach back to.
inline void CopyMatch(uint8_t* dst, unsigned distance, unsigned length) {
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    if (length >= 8) {
      uint8_t* end = dst + length;
      do {
        Copy8(dst, src);
        dst += 8;
        src += 8;
      } while (end - dst > 8);
      Copy8(end - 8, end - 8 - distance);
    } else if (length >= 4) {
      Copy4(dst, src);
      Copy4(dst + length - 4, src + length - 4);
    } else {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
    return;
  }
  if (distance == 1) {
    // A run of one byte: 8 copies of it at a time, the last store ending exactly at the end.
    const uint64_t run = src[0] * uint64_t{0x0101010101010101};
    if (length < 8) {
      for (unsigned i = 0; i < length; ++i)
        dst[i] = src[0];
      return;
    }
    uint8_t* end = dst + length;
    for (; end - dst > 8; dst += 8)
      std::memcpy(dst, &run, 8);
    std::memcpy(end - 8, &run, 8);
    return;
  }
  // A short repeating pattern: lay down its first period bytewise until a whole multiple of
  // the period reaches 8 bytes back, then copy words from that far back.
  unsigned period = distance * ((8 + distance - 1) / distance);
  unsigned head = length < period ? length : period;
  for (unsigned i = 0; i < head; ++i)
    dst[i] = src[i];
  if (length > period) CopyMatch(dst + period, period, length - period);
}

class Inflater {
 public:
  Inflater(InputPath& in, OutputPath& out, uint8_t* window) : in_(in), out_(out), window_(window) {}

  void Run() {
    bool final_block;
    do {
      final_block = in_.GetBits(1) != 0;
      unsigned type = in_.GetBits(2);
      bool ok = false;
      if (type == 0) {
        ok = StoredBlock();
      } else if (type == 1) {
        ok = CodedBlock<kFixedLitLenBits, kFixedDistanceBits>(Fixed().lit_len, Fixed().distance);
      } else if (type == 2) {
        ok = DynamicBlock();
      }
      if (!ok || in_.Overrun()) return;
    } while (!final_block);
    out_.Write(window_, pos_);
  }

 private:
  void WindowFull() {
    out_.Write(window_, kWindowSize);
    pos_ = 0;
    wrapped_ = true;
  }

  bool StoredBlock() {
    in_.AlignToByte();
    unsigned length = in_.GetBits(16);
    unsigned complement = in_.GetBits(16);
    if (in_.Overrun() || length != (~complement & 0xFFFF)) return false;
    while (length > 0) {
      unsigned room = kWindowSize - pos_;
      unsigned chunk = length < room ? length : room;
      size_t got = in_.ReadBytes(window_ + pos_, chunk);
      pos_ += static_cast<unsigned>(got);
      length -= static_cast<unsigned>(got);
      if (got < chunk) return false;
      if (pos_ == kWindowSize) WindowFull();
    }
    return true;
  }

  bool DynamicBlock() {
    unsigned lit_len_count = in_.GetBits(5) + 257;
    unsigned distance_count = in_.GetBits(5) + 1;
    unsigned code_length_count = in_.GetBits(4) + 4;
    if (lit_len_count > kMaxLitLenCodes || distance_count > kMaxDistanceCodes) return false;

    uint8_t lengths[kMaxLitLenCodes + kMaxDistanceCodes] = {};
    for (unsigned i = 0; i < code_length_count; ++i) {
      lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in_.GetBits(3));
    }
    uint32_t code_length_table[1 << kCodeLengthBits];
    if (!BuildTable(lengths, 19, kPayloads.code_length, kCodeLengthBits,
                    Completeness::kRequireComplete, code_length_table, 1 << kCodeLengthBits)) {
      return false;
    }

    if (!ReadCodeLengths(code_length_table, lengths, lit_len_count + distance_count)) return false;
    if (lengths[kEndOfBlockSymbol] == 0) return false;  // a block that could never end

    std::unique_ptr<uint32_t[]> tables(new (std::nothrow)
                                           uint32_t[kLitLenTableEntries + kDistanceTableEntries]);
    if (!tables) {
      platform::Ui().ShowMessage("*** inflate out of memory ***", "Error",
                                 platform::MessageIcon::None);
      return false;
    }
    uint32_t* lit_len = tables.get();
    uint32_t* distance = lit_len + kLitLenTableEntries;
    if (!BuildTable(lengths, lit_len_count, kPayloads.lit_len, kDynamicLitLenBits,
                    Completeness::kAllowSingle, lit_len, kLitLenTableEntries) ||
        !BuildTable(lengths + lit_len_count, distance_count, kPayloads.distance,
                    kDynamicDistanceBits, Completeness::kAllowSingle, distance,
                    kDistanceTableEntries)) {
      return false;
    }
    return CodedBlock<kDynamicLitLenBits, kDynamicDistanceBits>(lit_len, distance);
  }

  // The literal/length and distance code lengths, sent with the code-length code: symbols 0-15
  // are lengths, 16 repeats the previous length 3-6 times, 17 and 18 give 3-10 and 11-138
  // zeros.
  bool ReadCodeLengths(const uint32_t* table, uint8_t* lengths, unsigned total) {
    unsigned i = 0;
    while (i < total) {
      in_.NeedBits(kCodeLengthBits + 7);
      uint32_t entry = table[in_.PeekBits(kCodeLengthBits)];
      in_.DropBits(CodeBits(entry));
      unsigned symbol = Value(entry);
      if (symbol < 16) {
        lengths[i++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      unsigned repeat;
      if (symbol == 16) {
        if (i == 0) return false;
        value = lengths[i - 1];
        repeat = 3 + in_.GetBits(2);
      } else if (symbol == 17) {
        repeat = 3 + in_.GetBits(3);
      } else {
        repeat = 11 + in_.GetBits(7);
      }
      if (repeat > total - i) return false;
      while (repeat-- > 0)
        lengths[i++] = value;
    }
    return !in_.Overrun();
  }

  // Decodes one symbol through the slow path: returns its entry with the code word dropped.
  uint32_t DecodeSlow(const uint32_t* table, unsigned root_bits) {
    in_.NeedBits(15);
    uint32_t entry = table[in_.PeekBits(root_bits)];
    if (entry & kSubtable) {
      in_.DropBits(root_bits);
      entry = table[Value(entry) + in_.PeekBits(ExtraBits(entry))];
    }
    in_.DropBits(CodeBits(entry));
    return entry;
  }

  // Copies a match through the window's wrap and its end: in runs that meet neither end, each
  // copied whole when its source and destination are apart, else byte by byte, which repeats
  // a source that overlaps its destination as the format wants.
  [[gnu::noinline]] bool CopyMatchSlow(unsigned distance, unsigned length) {
    if (!wrapped_ && distance > pos_) return false;  // reaches before the start of the output
    unsigned from = (pos_ - distance) & (kWindowSize - 1);
    while (length > 0) {
      const unsigned run = std::min({length, kWindowSize - pos_, kWindowSize - from});
      const unsigned apart = from > pos_ ? from - pos_ : pos_ - from;
      if (apart >= run) {
        std::memcpy(window_ + pos_, window_ + from, run);
      } else {
        for (unsigned i = 0; i < run; ++i)
          window_[pos_ + i] = window_[from + i];
      }
      pos_ += run;
      from = (from + run) & (kWindowSize - 1);
      length -= run;
      if (pos_ == kWindowSize) WindowFull();
    }
    return true;
  }

  // A block of literals and matches, decoded with the given tables (first-level sizes
  // kLitLenBits and kDistanceBits).
  template <unsigned kLitLenBits, unsigned kDistanceBits>
  bool CodedBlock(const uint32_t* lit_len, const uint32_t* distance) {
    for (;;) {
      switch (FastLoop<kLitLenBits, kDistanceBits>(lit_len, distance)) {
        case kEnd:
          return true;
        case kError:
          return false;
        case kSlow:
          break;
      }
      // One symbol the careful way: near the end of the window or of the input block.
      uint32_t entry = DecodeSlow(lit_len, kLitLenBits);
      if (in_.Overrun()) return false;
      if (entry & kLiteral) {
        window_[pos_++] = static_cast<uint8_t>(Value(entry));
        if (pos_ == kWindowSize) WindowFull();
        continue;
      }
      if (entry & kEndOfBlock) return true;
      if (entry & kInvalid) return false;
      unsigned length = Value(entry) + in_.GetBits(ExtraBits(entry));
      uint32_t dist_entry = DecodeSlow(distance, kDistanceBits);
      if (dist_entry & kExceptional) return false;
      unsigned dist = Value(dist_entry) + in_.GetBits(ExtraBits(dist_entry));
      if (in_.Overrun() || !CopyMatchSlow(dist, length)) return false;
    }
  }

  enum Outcome { kEnd, kError, kSlow };

  // The hot loop: runs while a whole match fits in the window before its end and at least 8
  // bytes remain in the input block, so the bit buffer is refilled a word at a time. After each
  // refill it holds at least 56 bits: a complete length/distance pair (48 bits at most) or three
  // literals (45). The refill only adds bits above those already held, so the next symbol's
  // table entry is looked up before it, or before a match is copied, to hide the lookup's
  // latency.
  template <unsigned kLitLenBits, unsigned kDistanceBits>
  Outcome FastLoop(const uint32_t* lit_len, const uint32_t* distance) {
    constexpr uint64_t kLitLenMask = InputPath::LowMask(kLitLenBits);
    constexpr uint64_t kDistanceMask = InputPath::LowMask(kDistanceBits);
    // The state lives in locals here so that it stays in registers.
    const InputPath::FastState start = in_.Take();
    uint64_t bits = start.bits;
    unsigned count = start.count;
    const uint8_t* next = start.next;
    const uint8_t* const end = start.end;
    uint8_t* const window = window_;
    unsigned pos = pos_;
    Outcome outcome = kSlow;

    // Refills to 56..63 bits; bytes only partly taken are read again next time.
    auto refill = [&] {
      bits |= Load64(next) << count;
      next += (63 - count) >> 3;
      count |= 56;
    };
    auto consume = [&](unsigned n) {
      bits >>= static_cast<uint8_t>(n);
      count -= static_cast<uint8_t>(n);
    };
    auto room = [&] { return pos <= kWindowSize - kMaxMatch && end - next >= 8; };

    if (!room()) return kSlow;
    refill();
    uint32_t entry = lit_len[bits & kLitLenMask];
    for (;;) {
      if (entry & kLiteral) {
        // Up to three literals from one refill.
        consume(entry);
        window[pos++] = static_cast<uint8_t>(Value(entry));
        entry = lit_len[bits & kLitLenMask];
        if (entry & kLiteral) {
          consume(entry);
          window[pos++] = static_cast<uint8_t>(Value(entry));
          entry = lit_len[bits & kLitLenMask];
          if (entry & kLiteral) {
            consume(entry);
            window[pos++] = static_cast<uint8_t>(Value(entry));
            entry = lit_len[bits & kLitLenMask];
          }
        }
        if (!room()) break;
        refill();
        continue;
      }
      if (entry & kSubtable) {
        consume(kLitLenBits);
        entry = lit_len[Value(entry) + (bits & InputPath::LowMask(ExtraBits(entry)))];
        if (entry & kLiteral) {
          consume(entry);
          window[pos++] = static_cast<uint8_t>(Value(entry));
          if (!room()) break;
          refill();
          entry = lit_len[bits & kLitLenMask];
          continue;
        }
      }
      if (entry & (kEndOfBlock | kInvalid)) [[unlikely]] {
        consume(entry);
        outcome = (entry & kEndOfBlock) ? kEnd : kError;
        break;
      }
      // A length, then its distance.
      unsigned length = Value(entry) + static_cast<unsigned>((bits >> CodeBits(entry)) &
                                                             InputPath::LowMask(ExtraBits(entry)));
      consume(CodeBits(entry) + ExtraBits(entry));
      entry = distance[bits & kDistanceMask];
      if (entry & kSubtable) [[unlikely]] {
        consume(kDistanceBits);
        entry = distance[Value(entry) + (bits & InputPath::LowMask(ExtraBits(entry)))];
      }
      if (entry & kExceptional) [[unlikely]] {
        outcome = kError;
        break;
      }
      unsigned dist = Value(entry) + static_cast<unsigned>((bits >> CodeBits(entry)) &
                                                           InputPath::LowMask(ExtraBits(entry)));
      consume(CodeBits(entry) + ExtraBits(entry));

      if (dist > pos) [[unlikely]] {
        // The match starts in the previous round of the window (or before the output).
        pos_ = pos;
        if (!CopyMatchSlow(dist, length)) {
          in_.Give({bits, count, next, end});
          return kError;
        }
        pos = pos_;
        if (!room()) break;
        refill();
        entry = lit_len[bits & kLitLenMask];
        continue;
      }
      const bool more = end - next >= 8;
      if (more) {
        refill();
        entry = lit_len[bits & kLitLenMask];
      }
      CopyMatch(window + pos, dist, length);
      pos += length;
      if (!more || pos > kWindowSize - kMaxMatch) break;
    }
    pos_ = pos;
    in_.Give({bits, count, next, end});
    // A match may have filled the window to its very end.
    if (pos_ == kWindowSize && outcome != kError) WindowFull();
    return outcome;
  }

  InputPath& in_;
  OutputPath& out_;
  uint8_t* window_;
  unsigned pos_ = 0;
  bool wrapped_ = false;  // the window has been filled (and written) at least once
};

}  // namespace

void Inflate(InputPath& in, OutputPath& out, uint8_t* window) {
  Inflater(in, out, window).Run();
}

}  // namespace archive

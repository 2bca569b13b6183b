// Unreduce: methods 2 to 5. The data starts with a follower set for each byte value (from 255
// down to 0: a 6-bit count, then that many bytes), the bytes most likely to come next. Each
// byte is then sent either as an index into the previous byte's follower set (flag bit 0,
// when the set is not empty) or as a literal. The resulting byte stream uses 144 as an escape:
// 144 0 is a literal 144, 144 V [L] D copies a match of length (V's low bits [+ L]) + 3 from
// distance (V's high bits, D) + 1. The compression factor (method - 1) sets how V is split.
// There is no end code: decoding stops at the uncompressed size.
#include <cstring>

#include "archive/decode/decoders.h"

namespace archive {
namespace {

constexpr unsigned kWindowSize = 16384;
constexpr unsigned kMaxFollowers = 64;
constexpr uint8_t kEscape = 144;

// Bits of a follower index for a set of `count` bytes: enough for count - 1, at least one.
unsigned IndexBits(unsigned count) {
  unsigned bits = 1;
  while ((1u << bits) < count)
    ++bits;
  return bits;
}

}  // namespace

void Unreduce(InputPath& in, OutputPath& out, uint8_t* window, int factor,
              int64_t uncompressed_size) {
  uint8_t* followers = window + kWindowSize;  // 256 sets of up to 64 bytes
  uint8_t counts[256];
  for (int value = 255; value >= 0; --value) {
    counts[value] = static_cast<uint8_t>(in.GetBits(6));
    for (unsigned i = 0; i < counts[value]; ++i) {
      followers[value * kMaxFollowers + i] = static_cast<uint8_t>(in.GetBits(8));
    }
  }
  if (in.Overrun()) return;

  // Zeros stand for everything before the start of the output.
  std::memset(window, 0, kWindowSize);
  unsigned pos = 0;
  int64_t produced = 0;
  auto emit = [&](uint8_t byte) {
    window[pos] = byte;
    pos = (pos + 1) & (kWindowSize - 1);
    out.PutByte(byte);
    ++produced;
  };

  const unsigned length_mask = 0xFFu >> factor;
  enum { kPlain, kAfterEscape, kLengthByte, kDistanceByte } state = kPlain;
  unsigned code = 0;  // the byte after the escape
  unsigned length = 0;
  uint8_t last = 0;
  while (produced < uncompressed_size) {
    uint8_t byte;
    if (counts[last] == 0 || in.GetBits(1) != 0) {
      byte = static_cast<uint8_t>(in.GetBits(8));
    } else {
      unsigned index = in.GetBits(IndexBits(counts[last]));
      if (index >= counts[last]) break;  // corrupt: past the end of the set
      byte = followers[last * kMaxFollowers + index];
    }
    if (in.Overrun()) break;
    last = byte;

    switch (state) {
      case kPlain:
        if (byte == kEscape) {
          state = kAfterEscape;
        } else {
          emit(byte);
        }
        break;
      case kAfterEscape:
        if (byte == 0) {
          emit(kEscape);
          state = kPlain;
        } else {
          code = byte;
          length = byte & length_mask;
          state = length == length_mask ? kLengthByte : kDistanceByte;
        }
        break;
      case kLengthByte:
        length += byte;
        state = kDistanceByte;
        break;
      case kDistanceByte: {
        unsigned distance = ((code >> (8 - factor)) << 8) + byte + 1;
        unsigned from = (pos - distance) & (kWindowSize - 1);
        for (unsigned n = length + 3; n > 0 && produced < uncompressed_size; --n) {
          emit(window[from]);
          from = (from + 1) & (kWindowSize - 1);
        }
        state = kPlain;
        break;
      }
    }
  }
  out.Flush();
}

}  // namespace archive

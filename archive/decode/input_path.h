// The input path of the decoders: compressed bytes pulled from the driver's source one chunk at
// a time into the input block (decrypted there when the entry is encrypted), handed out as
// bytes or through a 64-bit bit buffer, least significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/decode/entry_decoder.h"

namespace archive {

class InputPath {
 public:
  // `block` is the run's input block; `compressed_size` the entry's data length without the
  // encryption header; `keys` the post-header keys of an encrypted entry, else null.
  InputPath(uint8_t* block, CompressedSource& source, int64_t compressed_size, ZipCrypto* keys)
      : block_(block), source_(source), keys_(keys), left_to_read_(compressed_size) {}

  // Reads the next chunk, min(32768, bytes left), into `dest`, decrypting it when needed;
  // returns its length, 0 once the data is exhausted. Bypasses the input block (stored data).
  size_t ReadChunk(uint8_t* dest);

  // The next compressed byte, or 0 once the entry's data is exhausted.
  uint8_t NextByte() {
    if (next_ == end_ && !FillBlock()) return 0;
    return *next_++;
  }

  // Makes at least `n` (at most 57) bits available; past the end of the data zero bits are
  // supplied, and Overrun() tells when a decoder consumed any of them.
  void NeedBits(unsigned n) {
    while (count_ < n) {
      if (next_ == end_ && !FillBlock()) {
        padding_ += 8;
      } else {
        bits_ |= uint64_t{*next_++} << count_;
      }
      count_ += 8;
    }
  }
  uint32_t PeekBits(unsigned n) const { return static_cast<uint32_t>(bits_ & LowMask(n)); }
  void DropBits(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t GetBits(unsigned n) {
    NeedBits(n);
    uint32_t value = PeekBits(n);
    DropBits(n);
    return value;
  }
  // Drops the bits up to the next byte boundary of the data.
  void AlignToByte() { DropBits(count_ % 8); }

  // Copies up to `size` whole bytes, first those left in the bit buffer (which must be on a
  // byte boundary), then from the data; returns fewer only at the end of the data.
  size_t ReadBytes(uint8_t* dest, size_t size);

  // True once a decoder consumed bits beyond the end of the entry's data.
  bool Overrun() const { return count_ < padding_; }

  // For a decoder's hot loop, which keeps the bit buffer and the read position in locals and
  // refills with whole words while at least 8 bytes remain in the block: Take hands the state
  // out, Give takes it back.
  struct FastState {
    uint64_t bits;
    unsigned count;
    const uint8_t* next;
    const uint8_t* end;
  };
  FastState Take() const { return {bits_, count_, next_, end_}; }
  void Give(const FastState& s) {
    bits_ = s.bits & LowMask(s.count);
    count_ = s.count;
    next_ = s.next;
  }

  static constexpr uint64_t LowMask(unsigned n) { return (uint64_t{1} << n) - 1; }

 private:
  bool FillBlock();

  uint8_t* block_;
  CompressedSource& source_;
  ZipCrypto* keys_;
  int64_t left_to_read_;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  unsigned padding_ = 0;  // zero bits supplied past the end, at the top of the buffer
};

}  // namespace archive

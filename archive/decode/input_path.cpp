/*
 * Pulls the entry's data in chunks, decrypting as it arrives, and serves byte reads from the bit
 * buffer first, then the input block.
 */
#include "archive/decode/input_path.h"

#include <algorithm>

namespace archive {

size_t InputPath::ReadChunk(uint8_t* dest) {
  size_t size = static_cast<size_t>(std::min<int64_t>(kChunkSize, left_to_read_));
  if (size == 0) return 0;
  source_.Read(dest, size);
  if (keys_ != nullptr) keys_->Decrypt(dest, size);
  left_to_read_ -= static_cast<int64_t>(size);
  return size;
}

size_t InputPath::ReadBytes(uint8_t* dest, size_t size) {
  size_t done = 0;
  // Only real bytes count: padding bits sit at the top, so at least padding_ + 8 held bits means a
  // whole data byte remains.
  while (done < size && count_ >= padding_ + 8) {
    dest[done++] = static_cast<uint8_t>(bits_);
    DropBits(8);
  }
  while (done < size && (next_ != end_ || FillBlock())) {
    size_t take = std::min<size_t>(size - done, static_cast<size_t>(end_ - next_));
    std::memcpy(dest + done, next_, take);
    next_ += take;
    done += take;
  }
  return done;
}

bool InputPath::FillBlock() {
  size_t size = ReadChunk(block_);
  next_ = block_;
  end_ = block_ + size;
  return size != 0;
}

}  // namespace archive

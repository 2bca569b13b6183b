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

bool InputPath::FillBlock() {
  size_t size = ReadChunk(block_);
  next_ = block_;
  end_ = block_ + size;
  return size != 0;
}

}  // namespace archive

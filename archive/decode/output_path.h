// The output path of the decoders: plain bytes collected in the output block (or a decoder's
// window) and written to the sink in blocks, each checked against the uncompressed size, added
// to the running CRC-32 and the byte counts, and reported to the progress hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/decode/entry_decoder.h"

namespace archive {

class OutputPath {
 public:
  OutputPath(DecodeRun& run, PlainSink& sink, int64_t uncompressed_size, uint32_t& running_crc,
             int64_t& written)
      : run_(run),
        block_(run.Output()),
        sink_(sink),
        uncompressed_size_(uncompressed_size),
        running_crc_(running_crc),
        written_(written) {}

  // Adds one byte to the output block, writing the block out when it holds 32768 bytes.
  void PutByte(uint8_t byte) {
    block_[pending_++] = byte;
    if (pending_ == kChunkSize) Flush();
  }

  // Writes out what the output block holds.
  void Flush() {
    Write(block_, pending_);
    pending_ = 0;
  }

  // Writes `size` bytes from anywhere (a window, the output block) as one output block.
  void Write(const uint8_t* data, size_t size);

  int64_t Written() const { return written_; }

 private:
  DecodeRun& run_;
  uint8_t* block_;
  size_t pending_ = 0;
  PlainSink& sink_;
  int64_t uncompressed_size_;
  uint32_t& running_crc_;
  int64_t& written_;
};

}  // namespace archive

// Shared body of the decoder fuzz targets. An input is either
//  - a ZIP archive (it starts with a local header): every entry whose method the target
//    decodes is decoded with its own header's flags and sizes, walking the local headers, so
//    the corpus archives serve as seeds as they are; or
//  - raw compressed data after a 3-byte prefix: a parameter byte (for unreduce the factor,
//    for explode the flags) and the declared uncompressed size / 16, little-endian.
// The declared size bounds the output: going past it ends the entry as in the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"

namespace archive::fuzzing {

class BufferSource : public CompressedSource {
 public:
  BufferSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Read(uint8_t* buffer, size_t size) override {
    size_t take = size < size_ - position_ ? size : size_ - position_;
    std::memcpy(buffer, data_ + position_, take);
    position_ += take;
    if (take < size) throw EFatalUnzipError("Premature end of file reached");
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class DiscardSink : public PlainSink {
 public:
  size_t Write(const uint8_t*, size_t size) override { return size; }
};

inline void DecodeOne(DecodeRun& run, const EntryInfo& info, const uint8_t* data, size_t size) {
  EntryDecoder decoder(run, info);
  BufferSource source(data, size);
  DiscardSink sink;
  try {
    decoder.Decode(source, sink);
  } catch (const EBiggerThanUncompressed&) {
  }
}

inline uint32_t Read16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
inline uint32_t Read32(const uint8_t* p) {
  return Read16(p) | (Read16(p + 2) << 16);
}

constexpr int64_t kMaxOutput = int64_t{1} << 20;

// `raw_info` turns the parameter byte into the entry's method and flags.
template <typename Accepts, typename RawInfo>
int FuzzDecoder(const uint8_t* data, size_t size, Accepts accepts, RawInfo raw_info) {
  static DecodeRun run;
  if (size >= 30 && Read32(data) == 0x04034B50) {
    size_t at = 0;
    while (at + 30 <= size && Read32(data + at) == 0x04034B50) {
      const uint8_t* header = data + at;
      EntryInfo info;
      info.flags = static_cast<uint16_t>(Read16(header + 6) & ~kFlagEncrypted);
      info.method = static_cast<uint16_t>(Read16(header + 8));
      info.compressed_size = Read32(header + 18);
      info.uncompressed_size = Read32(header + 22);
      size_t start = at + 30 + Read16(header + 26) + Read16(header + 28);
      if (start > size || info.compressed_size > static_cast<int64_t>(size - start)) break;
      if (accepts(info.method) && info.uncompressed_size <= kMaxOutput) {
        DecodeOne(run, info, data + start, size - start);
      }
      at = start + static_cast<size_t>(info.compressed_size);
    }
    return 0;
  }
  if (size < 3) return 0;
  EntryInfo info = raw_info(data[0]);
  info.uncompressed_size = static_cast<int64_t>(Read16(data + 1)) * 16;
  info.compressed_size = static_cast<int64_t>(size - 3);
  DecodeOne(run, info, data + 3, size - 3);
  return 0;
}

}  // namespace archive::fuzzing

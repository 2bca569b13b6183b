// A minimal ZIP reader for tests, benchmarks and fuzz seeds: finds each entry's raw data through
// the central directory and the local header, so the decoders can be fed without the driver.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"

namespace archive::testing {

struct RawEntry {
  std::string name;
  EntryInfo info;
  size_t data_offset = 0;  // of the encryption header when encrypted
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("record runs past the end");
  return b[at] | (b[at + 1] << 8);
}

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return Get16(b, at) | (Get16(b, at + 2) << 16);
}

// The entries of a single-file archive in central-directory order. `base` is added to every
// offset (for archives behind a stub whose offsets were not adjusted).
inline std::vector<RawEntry> ListEntries(const std::vector<uint8_t>& zip, size_t base = 0) {
  if (zip.size() < 22) throw std::runtime_error("no end record");
  size_t end = zip.size() - 22;
  while (Get32(zip, end) != 0x06054B50) {
    if (end == 0) throw std::runtime_error("no end record");
    --end;
  }
  unsigned count = Get16(zip, end + 10);
  size_t at = base + Get32(zip, end + 16);
  std::vector<RawEntry> entries;
  for (unsigned i = 0; i < count; ++i) {
    if (Get32(zip, at) != 0x02014B50) throw std::runtime_error("bad central record");
    RawEntry e;
    e.info.flags = static_cast<uint16_t>(Get16(zip, at + 8));
    e.info.method = static_cast<uint16_t>(Get16(zip, at + 10));
    e.info.dos_date_time = Get32(zip, at + 12);
    e.info.crc32 = Get32(zip, at + 16);
    e.info.compressed_size = Get32(zip, at + 20);
    e.info.uncompressed_size = Get32(zip, at + 24);
    unsigned name_length = Get16(zip, at + 28);
    unsigned extra_length = Get16(zip, at + 30);
    unsigned comment_length = Get16(zip, at + 32);
    size_t local = base + Get32(zip, at + 42);
    e.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + name_length);
    e.data_offset = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
    if (e.data_offset + e.info.compressed_size > zip.size()) {
      throw std::runtime_error("entry data runs past the end");
    }
    entries.push_back(e);
    at += 46 + name_length + extra_length + comment_length;
  }
  return entries;
}

// Hands out bytes of a buffer; a read past its end fails as the archive stream would.
class MemorySource : public CompressedSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Read(uint8_t* buffer, size_t size) override {
    size_t take = std::min(size, size_ - position_);
    std::memcpy(buffer, data_ + position_, take);
    position_ += take;
    if (take < size) throw EFatalUnzipError("Premature end of file reached");
  }
  size_t Position() const { return position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// Counts the bytes written and optionally keeps them.
class MemorySink : public PlainSink {
 public:
  explicit MemorySink(bool keep = false) : keep_(keep) {}
  size_t Write(const uint8_t* data, size_t size) override {
    if (keep_) bytes.insert(bytes.end(), data, data + size);
    total += size;
    return size;
  }
  std::vector<uint8_t> bytes;
  size_t total = 0;

 private:
  bool keep_;
};

}  // namespace archive::testing

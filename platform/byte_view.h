// Little-endian reads from a byte range, for the binary formats read whole into memory
// (executable images, type libraries). Every read is preceded by a Has() check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

class ByteView {
 public:
  explicit ByteView(std::span<const std::uint8_t> data) : data_(data) {}

  // True when `count` bytes from `offset` lie inside the range (without overflow).
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::uint8_t U8(std::size_t offset) const { return data_[offset]; }
  std::uint16_t U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  std::uint32_t U32(std::size_t offset) const {
    return U16(offset) | static_cast<std::uint32_t>(U16(offset + 2)) << 16;
  }
  std::span<const std::uint8_t> Sub(std::size_t offset, std::size_t count) const {
    return data_.subspan(offset, count);
  }
  std::string Text(std::size_t offset, std::size_t count) const {
    const auto bytes = Sub(offset, count);
    return {bytes.begin(), bytes.end()};
  }
  std::size_t Size() const { return data_.size(); }

 private:
  std::span<const std::uint8_t> data_;
};

}  // namespace platform

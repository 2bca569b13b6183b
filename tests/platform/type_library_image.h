// Builds small type libraries in the newer ("MSFT") format, byte by byte, for the type-library
// tests (and the fuzz seeds).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace type_library_image {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A type library in the newer format: header, one type-description offset, the segment
// directory, then the GUID, name and string tables.
inline Bytes MsftLibrary(const std::string& name, const std::string& help_file) {
  constexpr std::size_t kDirectory = 0x58, kGuids = kDirectory + 15 * 16, kNames = kGuids + 24;
  const std::size_t strings = kNames + 12 + name.size();
  Bytes bytes(strings + 2 + help_file.size(), 0);
  bytes[0] = 'M', bytes[1] = 'S', bytes[2] = 'F', bytes[3] = 'T';
  Put32(bytes, 0x04, 0x00010002);
  Put32(bytes, 0x08, 0);            // the library's GUID: first in the GUID table
  Put32(bytes, 0x0C, 0x409);        // locale
  Put32(bytes, 0x14, 0x41);         // flags: no help-string library
  Put32(bytes, 0x18, 2 | 1 << 16);  // version 2.1
  Put32(bytes, 0x20, 1);            // one type description
  Put32(bytes, 0x38, 0);            // name: first in the name table
  Put32(bytes, 0x3C, help_file.empty() ? 0xFFFFFFFF : 0);
  for (std::size_t segment = 0; segment < 15; ++segment) {
    Put32(bytes, kDirectory + segment * 16, 0xFFFFFFFF);
  }
  Put32(bytes, kDirectory + 5 * 16, kGuids);
  Put32(bytes, kDirectory + 7 * 16, kNames);
  Put32(bytes, kDirectory + 8 * 16, static_cast<std::uint32_t>(strings));
  const std::uint8_t guid[16] = {0x30, 0x04, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  std::copy(std::begin(guid), std::end(guid), bytes.begin() + kGuids);
  Put32(bytes, kNames + 8, static_cast<std::uint32_t>(name.size()) | 0x1234 << 16);
  std::copy(name.begin(), name.end(), bytes.begin() + kNames + 12);
  bytes[strings] = static_cast<std::uint8_t>(help_file.size());
  std::copy(help_file.begin(), help_file.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(strings) + 2);
  return bytes;
}

}  // namespace type_library_image

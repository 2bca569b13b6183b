// Builds small PE images with a version resource, byte by byte, for the version-resource tests
// (and the fuzz seeds): the DOS header, the PE headers, one ".rsrc" section with the three-level
// resource tree, and a VS_VERSIONINFO block.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pe_image {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

inline void Append16(Bytes& out, std::uint32_t value) {
  out.resize(out.size() + 2);
  Put16(out, out.size() - 2, value);
}

inline void Pad4(Bytes& out) {
  while (out.size() % 4 != 0)
    out.push_back(0);
}

// ASCII text as UTF-16 with its NUL.
inline void AppendWide(Bytes& out, const std::string& text) {
  for (unsigned char c : text)
    Append16(out, c);
  Append16(out, 0);
}

// One block: length, value length, type, key, value and children, each on a 4-byte boundary.
inline Bytes Block(const std::string& key, const Bytes& value, std::uint16_t value_length,
                   std::uint16_t type, const std::vector<Bytes>& children) {
  Bytes out(6, 0);
  AppendWide(out, key);
  Pad4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    Pad4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  Put16(out, 0, static_cast<std::uint32_t>(out.size()));
  Put16(out, 2, value_length);
  Put16(out, 4, type);
  return out;
}

inline Bytes StringBlock(const std::string& name, const std::string& value) {
  Bytes text;
  AppendWide(text, value);
  return Block(name, text, static_cast<std::uint16_t>(value.size() + 1), 1, {});
}

// A VS_VERSIONINFO with one string table `table` ("040904E4") holding `strings`.
inline Bytes VersionInfo(const std::string& table,
                         const std::vector<std::pair<std::string, std::string>>& strings) {
  std::vector<Bytes> string_blocks;
  for (const auto& [name, value] : strings)
    string_blocks.push_back(StringBlock(name, value));
  Bytes string_file_info =
      Block("StringFileInfo", {}, 0, 1, {Block(table, {}, 0, 1, string_blocks)});
  Bytes translation = {0x09, 0x04, 0xE4, 0x04};
  Bytes var_file_info =
      Block("VarFileInfo", {}, 0, 1, {Block("Translation", translation, 4, 0, {})});
  Bytes fixed(52, 0);
  Put32(fixed, 0, 0xFEEF04BD);
  Put32(fixed, 4, 0x00010000);
  return Block("VS_VERSION_INFO", fixed, 52, 0, {string_file_info, var_file_info});
}

// A PE image (PE32, or PE32+ when `wide`) whose only section ".rsrc" holds `version_info` as
// resource type 16, name 1, language 0x409.
inline Bytes Image(const Bytes& version_info, bool wide = false) {
  constexpr std::uint32_t kPe = 0x40, kSectionRva = 0x1000, kRawOffset = 0x200;
  const std::uint32_t optional_size = wide ? 240 : 224;
  const std::uint32_t directories = wide ? 112 : 96;

  Bytes resources(0x58, 0);
  auto directory = [&](std::uint32_t at, std::uint32_t id, std::uint32_t target) {
    Put16(resources, at + 14, 1);  // one numbered entry
    Put32(resources, at + 16, id);
    Put32(resources, at + 20, target);
  };
  directory(0x00, 16, 0x80000000 | 0x18);
  directory(0x18, 1, 0x80000000 | 0x30);
  directory(0x30, 0x409, 0x48);
  Put32(resources, 0x48, kSectionRva + 0x58);
  Put32(resources, 0x4C, static_cast<std::uint32_t>(version_info.size()));
  resources.insert(resources.end(), version_info.begin(), version_info.end());

  Bytes image(kRawOffset, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, kPe);
  Put32(image, kPe, 0x00004550);
  const std::uint32_t coff = kPe + 4, optional = coff + 20;
  Put16(image, coff, wide ? 0x8664 : 0x014C);
  Put16(image, coff + 2, 1);
  Put16(image, coff + 16, optional_size);
  Put16(image, optional, wide ? 0x20B : 0x10B);
  Put32(image, optional + directories - 4, 16);
  Put32(image, optional + directories + 16, kSectionRva);
  Put32(image, optional + directories + 20, static_cast<std::uint32_t>(resources.size()));
  const std::uint32_t section = optional + optional_size;
  for (int i = 0; i < 5; ++i)
    image[section + i] = static_cast<std::uint8_t>(".rsrc"[i]);
  Put32(image, section + 8, static_cast<std::uint32_t>(resources.size()));
  Put32(image, section + 12, kSectionRva);
  Put32(image, section + 16, static_cast<std::uint32_t>(resources.size()));
  Put32(image, section + 20, kRawOffset);
  image.insert(image.end(), resources.begin(), resources.end());
  return image;
}

}  // namespace pe_image

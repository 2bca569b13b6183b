#include "platform/version_resource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/byte_view.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// --- PE image: headers, sections and the resource tree ---------------------------------------
//
// A PE file starts with an MS-DOS header ("MZ") whose 32-bit field at 0x3C points to "PE\0\0",
// followed by the 20-byte COFF header (section count at +2, optional-header size at +16) and the
// optional header. Its magic (0x10B for 32-bit images, 0x20B for 64-bit ones) tells where the
// data directories begin (at +96 or +112, the count of them just before); directory 2 gives the
// address (RVA) and size of the resources. The section table follows the optional header, 40
// bytes a section: virtual size at +8, virtual address at +12, raw size at +16, raw file offset
// at +20. An RVA lies in the file at raw offset + (RVA - virtual address) of its section.

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kSectionHeaderSize = 40;

struct Image {
  std::size_t section_table = 0;
  std::uint32_t section_count = 0;
  std::uint32_t resource_rva = 0;
  std::uint32_t resource_size = 0;
};

bool ReadHeaders(const ByteView& file, Image& image) {
  if (!file.Has(0, 0x40) || file.U16(0) != 0x5A4D) return false;  // "MZ"
  std::uint32_t pe = file.U32(0x3C);
  if (!file.Has(pe, 24) || file.U32(pe) != 0x00004550) return false;  // "PE\0\0"
  std::size_t coff = pe + 4;
  image.section_count = file.U16(coff + 2);
  std::uint32_t optional_size = file.U16(coff + 16);
  std::size_t optional = coff + 20;
  if (!file.Has(optional, optional_size) || optional_size < 2) return false;
  std::uint32_t directories;
  switch (file.U16(optional)) {
    case kPe32Magic:
      directories = 96;
      break;
    case kPe32PlusMagic:
      directories = 112;
      break;
    default:
      return false;
  }
  std::uint32_t entry = directories + kResourceDirectory * 8;
  if (entry + 8 > optional_size || file.U32(optional + directories - 4) <= kResourceDirectory) {
    return false;
  }
  image.resource_rva = file.U32(optional + entry);
  image.resource_size = file.U32(optional + entry + 4);
  image.section_table = optional + optional_size;
  return file.Has(image.section_table,
                  static_cast<std::uint64_t>(image.section_count) * kSectionHeaderSize);
}

// The bytes of the file that hold the `size` bytes at `rva` (fewer when the section's raw data
// ends first); empty when no section holds the address.
std::span<const std::uint8_t> AtRva(const ByteView& file, const Image& image, std::uint32_t rva,
                                    std::uint32_t size) {
  for (std::uint32_t i = 0; i < image.section_count; ++i) {
    std::size_t header = image.section_table + i * kSectionHeaderSize;
    std::uint32_t address = file.U32(header + 12);
    std::uint32_t raw_size = file.U32(header + 16);
    std::uint32_t raw_offset = file.U32(header + 20);
    if (rva < address || rva - address >= raw_size) continue;
    std::uint64_t offset = static_cast<std::uint64_t>(raw_offset) + (rva - address);
    std::uint64_t available = std::min<std::uint64_t>(raw_size - (rva - address), size);
    if (offset >= file.Size()) return {};
    available = std::min<std::uint64_t>(available, file.Size() - offset);
    return file.Sub(offset, available);
  }
  return {};
}

// The resource tree has three levels of directories: type, name, language. A directory is 16
// bytes whose last two 16-bit fields count its named and its numbered entries; 8-byte entries
// follow, each a name or number (high bit set: a named one) and an offset from the start of the
// resources (high bit set: a subdirectory, clear: a data entry). A data entry gives the RVA and
// size of the resource's bytes.

constexpr std::uint32_t kHighBit = 0x80000000;
constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
constexpr std::uint32_t kVersionName = 1;   // VS_VERSION_INFO

// The offset field of the entry numbered `id` in the directory at `directory`, or of its first
// entry when `id` is absent and `first_if_absent`; 0 when there is none.
std::uint32_t FindEntry(const ByteView& resources, std::uint32_t directory, std::uint32_t id,
                        bool first_if_absent) {
  if (!resources.Has(directory, 16)) return 0;
  std::uint32_t count = resources.U16(directory + 12) + resources.U16(directory + 14);
  if (!resources.Has(directory + 16, static_cast<std::uint64_t>(count) * 8)) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = directory + 16 + i * 8;
    if (resources.U32(entry) == id) return resources.U32(entry + 4);
  }
  return count > 0 && first_if_absent ? resources.U32(directory + 16 + 4) : 0;
}

// --- The version resource ---------------------------------------------------------------------
//
// A version resource is a tree of blocks. Each block starts with its total length, the length of
// its value and its type (16 bits each; type 1 marks a text value, whose length counts UTF-16
// units), then its key as a NUL-terminated UTF-16 string, padding to a 4-byte boundary, the
// value, padding again, and its children, each on a 4-byte boundary. Boundaries count from the
// start of the resource. The root (key "VS_VERSION_INFO", the fixed file information as its
// value) holds "StringFileInfo", which holds a table per language and code page ("040904E4"),
// which holds the strings ("FileVersion").

struct Block {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t key = 0;  // first UTF-16 unit of the key
  std::size_t value = 0;
  std::size_t children = 0;
};

std::size_t Align4(std::size_t offset) {
  return (offset + 3) & ~static_cast<std::size_t>(3);
}

// Reads the block at `start`, which must end by `limit`.
std::optional<Block> ReadBlock(const ByteView& info, std::size_t start, std::size_t limit) {
  if (!info.Has(start, 6)) return std::nullopt;
  std::size_t length = info.U16(start);
  if (length < 6 || start + length > limit) return std::nullopt;
  Block block{start, start + length, start + 6, 0, 0};
  std::size_t i = block.key;
  while (i + 2 <= block.end && info.U16(i) != 0)
    i += 2;
  block.value = std::min(Align4(i + 2), block.end);
  std::size_t value_bytes = info.U16(start + 2) * (info.U16(start + 4) == 1 ? 2u : 1u);
  block.children = std::min(Align4(block.value + value_bytes), block.end);
  return block;
}

// The NUL-terminated UTF-16 text at `start`, cut at `end`, in UTF-8; unpaired surrogates become
// U+FFFD.
std::string Utf16Text(const ByteView& info, std::size_t start, std::size_t end) {
  std::u16string units;
  for (std::size_t i = start; i + 2 <= end && info.U16(i) != 0; i += 2)
    units += static_cast<char16_t>(info.U16(i));
  return Utf16ToUtf8(units);
}

bool SameKey(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::optional<Block> FindChild(const ByteView& info, const Block& parent, std::string_view key) {
  for (std::size_t at = parent.children; at < parent.end;) {
    auto child = ReadBlock(info, at, parent.end);
    if (!child) return std::nullopt;
    if (SameKey(Utf16Text(info, child->key, child->end), key)) return child;
    at = Align4(child->end);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> ExtractVersionResource(std::span<const std::uint8_t> data) {
  ByteView file(data);
  Image image;
  if (!ReadHeaders(file, image)) return {};
  ByteView resources(AtRva(file, image, image.resource_rva, image.resource_size));
  std::uint32_t names = FindEntry(resources, 0, kVersionType, false);
  if (!(names & kHighBit)) return {};
  std::uint32_t languages = FindEntry(resources, names & ~kHighBit, kVersionName, true);
  if (!(languages & kHighBit)) return {};
  std::uint32_t leaf = FindEntry(resources, languages & ~kHighBit, 0, true);
  if (leaf == 0 || (leaf & kHighBit) || !resources.Has(leaf, 16)) return {};
  auto bytes = AtRva(file, image, resources.U32(leaf), resources.U32(leaf + 4));
  if (bytes.size() != resources.U32(leaf + 4)) return {};
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> ReadVersionResource(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::uint8_t> resource;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      resource = ExtractVersionResource({static_cast<const std::uint8_t*>(mapped), size});
      munmap(mapped, size);
    }
  }
  close(fd);
  return resource;
}

std::optional<std::string> QueryVersionString(std::span<const std::uint8_t> data,
                                              std::string_view sub_block) {
  ByteView info(data);
  auto block = ReadBlock(info, 0, data.size());
  while (block && !sub_block.empty()) {
    std::size_t separator = sub_block.find('\\');
    std::string_view key = sub_block.substr(0, separator);
    sub_block = separator == std::string_view::npos ? "" : sub_block.substr(separator + 1);
    if (!key.empty()) block = FindChild(info, *block, key);
  }
  if (!block) return std::nullopt;
  return Utf16Text(info, block->value, block->end);
}

}  // namespace platform

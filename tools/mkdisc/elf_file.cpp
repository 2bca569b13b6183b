/*
 * Reads the dynamic section of a 64-bit little-endian ELF file straight from its bytes. The
 * program headers give the loaded segments and the dynamic segment. The dynamic entries give the
 * string table's address and the offsets of the needed names and run paths, which are turned into
 * text only after the whole section has been seen. ElfReader checks every read against the file's
 * size and turns any read outside it into DiscError.
 */
#include "tools/mkdisc/elf_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>

#include "tools/mkdisc/disc_content.h"

namespace tools {
namespace {

class ElfReader {
 public:
  explicit ElfReader(const std::filesystem::path& path) : path_(path), in_(path, std::ios::binary) {
    in_.seekg(0, std::ios::end);
    // A file that cannot be opened gets size 0; Open() reports that failure to the caller.
    size_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
  }

  bool Open() const { return static_cast<bool>(in_); }
  std::uint64_t Size() const { return size_; }

  template <typename T>
  T Read(std::uint64_t offset) {
    T value;
    // The check uses two comparisons so that offset + sizeof(T) cannot overflow. For example, with
    // size 100, offset 96 and an 8-byte T, 8 > 4, so the read is refused.
    if (offset > size_ || sizeof(T) > size_ - offset) Damaged();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(&value), sizeof(T));
    if (!in_) Damaged();
    return value;
  }

  // The text that starts at `offset` and ends before `end` (a string table's end).
  std::string ReadText(std::uint64_t offset, std::uint64_t end) {
    if (end > size_ || offset >= end) Damaged();
    std::string text;
    in_.seekg(static_cast<std::streamoff>(offset));
    for (char c; offset < end && in_.get(c) && c != '\0'; ++offset)
      text.push_back(c);
    // Reaching `end` without a NUL means the string runs past its table.
    if (offset == end) Damaged();
    return text;
  }

  [[noreturn]] void Damaged() const { throw DiscError(path_.string() + " is a damaged ELF file"); }

 private:
  std::filesystem::path path_;
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::optional<ElfDynamic> ReadElfDynamic(const std::filesystem::path& path) {
  ElfReader file(path);
  if (!file.Open() || file.Size() < sizeof(Elf64_Ehdr)) return std::nullopt;
  const auto header = file.Read<Elf64_Ehdr>(0);
  // Any other class or byte order is not parsed at all, and the result is nullopt.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB)
    return std::nullopt;

  std::vector<Elf64_Phdr> loads;
  std::optional<Elf64_Phdr> dynamic;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    const auto segment =
        file.Read<Elf64_Phdr>(header.e_phoff + std::uint64_t{i} * header.e_phentsize);
    if (segment.p_type == PT_LOAD) loads.push_back(segment);
    if (segment.p_type == PT_DYNAMIC) dynamic = segment;
  }
  ElfDynamic result;
  if (!dynamic) return result;  // linked statically: needs nothing

  // The string table is named by its address in memory; the loaded segments map that back to
  // the file.
  auto file_offset = [&](std::uint64_t address) {
    for (const Elf64_Phdr& load : loads)
      if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz)
        return address - load.p_vaddr + load.p_offset;
    // An address inside no loaded segment's file bytes has no place in the file to read from.
    file.Damaged();
  };
  std::uint64_t strings = 0, strings_size = 0;
  std::vector<std::uint64_t> needed;
  std::optional<std::uint64_t> rpath, runpath;
  for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
    const auto entry = file.Read<Elf64_Dyn>(dynamic->p_offset + at);
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) strings = file_offset(entry.d_un.d_ptr);
    if (entry.d_tag == DT_STRSZ) strings_size = entry.d_un.d_val;
    if (entry.d_tag == DT_NEEDED) needed.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_RPATH) rpath = entry.d_un.d_val;
    if (entry.d_tag == DT_RUNPATH) runpath = entry.d_un.d_val;
  }
  // Names are read only after the loop because DT_STRTAB may come after the DT_NEEDED and run-path
  // entries. An index at or past DT_STRSZ counts as damage.
  auto text = [&](std::uint64_t index) {
    if (index >= strings_size) file.Damaged();
    return file.ReadText(strings + index, strings + strings_size);
  };
  for (std::uint64_t index : needed)
    result.needed.push_back(text(index));
  if (rpath) result.rpath = text(*rpath);
  if (runpath) result.runpath = text(*runpath);
  return result;
}

}  // namespace tools

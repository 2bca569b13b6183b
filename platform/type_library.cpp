#include "platform/type_library.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/byte_view.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace platform {
namespace {

// The newer format starts with a header of 32-bit fields (0x54 bytes):
//   0x08 offset of the library's GUID in the GUID table    0x0C locale
//   0x14 flags (0x100: a help-string library's offset follows the header)
//   0x18 version: major in the low, minor in the high 16 bits
//   0x20 number of type descriptions (their offsets follow the header)
//   0x38 offset of the name in the name table              0x3C offset of the help file in the
//                                                              string table, or -1
// After the header and the type-description offsets comes the segment directory: 15 entries of
// 16 bytes (offset, length, two reserved fields), of which entry 5 is the GUID table, 7 the name
// table and 8 the string table. A name is preceded by 12 bytes whose ninth holds its length; a
// string by its 16-bit length.
constexpr std::size_t kHeaderSize = 0x54;
constexpr std::uint32_t kHelpDllFlag = 0x100;
constexpr std::size_t kGuidTable = 5, kNameTable = 7, kStringTable = 8, kSegments = 15;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::optional<std::size_t> SegmentStart(const ByteView& file, std::size_t directory,
                                        std::size_t segment) {
  std::uint32_t offset = file.U32(directory + segment * 16);
  if (offset == kNone || !file.Has(offset, 0)) return std::nullopt;
  return offset;
}

std::optional<TypeLibrary> ReadMsft(const ByteView& file) {
  if (!file.Has(0, kHeaderSize)) return std::nullopt;
  TypeLibrary library;
  library.format = "MSFT";
  library.lcid = file.U32(0x0C);
  library.major = file.U16(0x18);
  library.minor = file.U16(0x1A);
  std::uint64_t directory = kHeaderSize + (file.U32(0x14) & kHelpDllFlag ? 4 : 0) +
                            static_cast<std::uint64_t>(file.U32(0x20)) * 4;
  if (!file.Has(directory, kSegments * 16)) return std::nullopt;
  auto directory_at = static_cast<std::size_t>(directory);

  auto guids = SegmentStart(file, directory_at, kGuidTable);
  if (!guids || !file.Has(static_cast<std::uint64_t>(*guids) + file.U32(0x08), 16)) {
    return std::nullopt;
  }
  std::size_t guid = *guids + file.U32(0x08);
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                file.U32(guid), file.U16(guid + 4), file.U16(guid + 6), file.U8(guid + 8),
                file.U8(guid + 9), file.U8(guid + 10), file.U8(guid + 11), file.U8(guid + 12),
                file.U8(guid + 13), file.U8(guid + 14), file.U8(guid + 15));
  library.lib_id = text;

  std::uint32_t name_offset = file.U32(0x38);
  auto names = SegmentStart(file, directory_at, kNameTable);
  if (name_offset != kNone) {
    std::uint64_t name = static_cast<std::uint64_t>(names.value_or(kNone)) + name_offset;
    if (!names || !file.Has(name, 12)) return std::nullopt;
    std::size_t length = file.U32(static_cast<std::size_t>(name) + 8) & 0xFF;
    if (!file.Has(name + 12, length)) return std::nullopt;
    library.name = file.Text(static_cast<std::size_t>(name) + 12, length);
  }

  std::uint32_t help = file.U32(0x3C);
  auto strings = SegmentStart(file, directory_at, kStringTable);
  if (help != kNone) {
    std::uint64_t at = static_cast<std::uint64_t>(strings.value_or(kNone)) + help;
    if (!strings || !file.Has(at, 2) || !file.Has(at + 2, file.U16(static_cast<std::size_t>(at)))) {
      return std::nullopt;
    }
    library.help_file =
        file.Text(static_cast<std::size_t>(at) + 2, file.U16(static_cast<std::size_t>(at)));
  }
  return library;
}

}  // namespace

std::optional<TypeLibrary> ReadTypeLibrary(std::span<const std::uint8_t> data) {
  ByteView file(data);
  if (!file.Has(0, 4)) return std::nullopt;
  std::string signature = file.Text(0, 4);
  if (signature == "MSFT") return ReadMsft(file);
  if (signature == "SLTG")
    return TypeLibrary{.format = "SLTG", .lib_id = "", .name = "", .help_file = ""};
  return std::nullopt;
}

HRESULT LoadTypeLib(const std::string& dos_path, TypeLibrary& library) {
  auto host = HostPath(dos_path);
  if (!host) return TYPE_E_CANTLOADLIBRARY;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return TYPE_E_CANTLOADLIBRARY;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  auto read = ReadTypeLibrary(bytes);
  if (!read) return TYPE_E_CANTLOADLIBRARY;
  library = *read;
  return S_OK;
}

HRESULT RegisterTypeLib(const TypeLibrary& library, const std::string& dos_path,
                        const std::string& help_dir) {
  std::string file_name = dos_path.substr(dos_path.find_last_of("\\/:") + 1);
  bool known = library.format == "MSFT";
  bool written = WriteRegistryStrings(
      "HKEY_LOCAL_MACHINE\\Software\\Yesaria\\TypeLibraries\\" + file_name,
      {{"Path", dos_path},
       {"Format", library.format},
       {"LibId", library.lib_id},
       {"Version",
        known ? std::to_string(library.major) + "." + std::to_string(library.minor) : ""},
       {"Lcid", known ? std::to_string(library.lcid) : ""},
       {"Name", library.name},
       {"HelpDir", help_dir}});
  return written ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace platform

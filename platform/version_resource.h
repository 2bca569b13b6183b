// Version resources of PE files (Windows programs and libraries), as GetFileVersionInfoA and
// VerQueryValueA give them. Only the 32-bit form (UTF-16 keys and values) that PE files carry is
// read; a file that is not a PE file, or has no version resource, has none. Every offset and
// length read from the file is checked, so a damaged or crafted file yields nothing, never a
// read outside the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The version resource (the VS_VERSIONINFO block) of the PE image `file`, or an empty vector.
std::vector<std::uint8_t> ExtractVersionResource(std::span<const std::uint8_t> file);

// The version resource of the file at host path `path`, or an empty vector when the file cannot
// be read or has none.
std::vector<std::uint8_t> ReadVersionResource(const std::string& path);

// The string value at `sub_block` of a version resource, a path of keys such as
// "\StringFileInfo\040904E4\FileVersion" (keys compare ignoring ASCII case), read as UTF-16
// text up to its NUL and given in UTF-8; nothing when a key is missing.
std::optional<std::string> QueryVersionString(std::span<const std::uint8_t> info,
                                              std::string_view sub_block);

}  // namespace platform

// File attributes as GetFileAttributesA and SetFileAttributesA give them, and the attributes an
// archive entry carries applied to an extracted file.
//
// Read-only is the absence of the owner's write permission (folders are never read-only here:
// on Windows that bit does not keep anyone from writing into a folder). Hidden, system and
// archive live in the extended attribute "user.DOSATTRIB", where Samba keeps a file's DOS
// attributes, so a share exported by Samba shows them to Windows clients and the other way
// round. Where the file system keeps no user extended attributes, those three bits cannot be
// kept: setting them is then skipped without failing, and they read as clear.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/last_error.h"

namespace platform {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr const char* kDosAttributeName = "user.DOSATTRIB";

// The attributes of the file or folder at `dos_path`; FILE_ATTRIBUTE_NORMAL when none is set;
// INVALID_FILE_ATTRIBUTES, with the last error set, when it does not exist.
DWORD GetFileAttributesA(const std::string& dos_path);

// Gives the file the read-only, hidden, system and archive bits of `attributes` (other bits are
// ignored). Clearing read-only gives the owner write permission back; setting it takes every
// write permission away.
bool SetFileAttributesA(const std::string& dos_path, DWORD attributes);

// Gives an extracted file the attributes of its archive entry: the DOS bits in the low byte of
// `external_attributes` (read-only, hidden, system, archive) and its permissions. An entry made
// on Unix (high byte of `version_made_by` 3) carries its permission bits in the high 16 bits;
// they are applied as they are, less set-user-ID, set-group-ID and sticky. Any other entry (or a
// Unix one with no bits there) gives read and write, or read only when read-only, to everyone
// as the umask allows, and never write permission for others. Folders also get execute
// (search) permission.
bool ApplyArchiveAttributes(const std::string& dos_path, DWORD external_attributes,
                            std::uint16_t version_made_by);

// The same for a file open under `handle`, which need not have a name yet.
bool ApplyArchiveAttributesToHandle(int handle, DWORD external_attributes,
                                    std::uint16_t version_made_by);

// The value of a "user.DOSATTRIB" attribute, which Samba writes in one of two forms: the
// attributes alone as hexadecimal text ("0x22", with or without a closing NUL), or that text
// followed, after a NUL and padding to 2 bytes, by a 16-bit version, a 16-bit copy of it and,
// from a 4-byte boundary, a structure whose attributes field comes first (version 1) or second,
// after a field of valid-flags (versions 2 to 5; in 3 to 5 flag 1 says the field is valid).
// Nothing when the value is neither.
std::optional<DWORD> ParseDosAttribute(std::span<const std::uint8_t> value);

// The value to store for `attributes`: the hexadecimal text form (with its NUL) when `old` is
// empty or in that form; otherwise `old` with its attributes field (and text) set to
// `attributes`, so the rest of what Samba keeps there (creation time, ...) stays.
std::vector<std::uint8_t> FormatDosAttribute(DWORD attributes, std::span<const std::uint8_t> old);

}  // namespace platform

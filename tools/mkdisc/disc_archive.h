// Writes the archive that follows the launcher on a disc: a ZIP archive in the record layout of
// the standard, with the launcher's own three record signatures, and with every offset counted
// from the start of the disc's file, so that the launcher in front of the archive is part of
// what the offsets count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/mkdisc/disc_content.h"

namespace tools {

struct RecordSignatures {
  std::uint32_t central;  // central-directory file header
  std::uint32_t local;    // local file header
  std::uint32_t end;      // end of central directory
};

// Appends the archive of `files` to `out`, which holds the launcher's bytes and is positioned
// at their end (not opened for appending: headers are completed in place). Each entry is deflated
// (raw deflate, zlib's default level), or stored when that would not be smaller; it keeps its
// file's last-write time as a DOS stamp (local time) and, as Info-ZIP records a Unix file, its mode
// in the high 16 bits of the external attributes with "version made by" 3 (Unix), so the launcher
// gives programs back their execute permission. Raises DiscError when a file cannot be read or
// changed while it was read, the output cannot be written, or the archive would reach 4 GiB or hold
// more than 65535 entries (the limits of the record fields).
void WriteDiscArchive(std::FILE* out, const std::vector<ContentFile>& files,
                      const RecordSignatures& signatures);

}  // namespace tools

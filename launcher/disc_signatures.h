// The record signatures of the archive that the launcher carries at the end of its own program
// file. They stand where a ZIP archive has its standard signatures (0x02014B50 central-directory
// header, 0x04034B50 local header, 0x06054B50 end of central directory), differ from those, from
// each other and from the other standard ZIP signatures, so standard tools do not take the disc's
// archive for theirs and the launcher reads no other archive. `mkdisc` writes with them and
// `extractor` reads with them. In the file each reads as "YED" and a letter: C, L or E.
#pragma once

#include <cstdint>

namespace launcher {

inline constexpr std::uint32_t kDiscCentralHeaderSignature = 0x43444559;  // "YEDC"
inline constexpr std::uint32_t kDiscLocalHeaderSignature = 0x4C444559;    // "YEDL"
inline constexpr std::uint32_t kDiscEndRecordSignature = 0x45444559;      // "YEDE"

static_assert(kDiscCentralHeaderSignature != kDiscLocalHeaderSignature &&
              kDiscLocalHeaderSignature != kDiscEndRecordSignature &&
              kDiscCentralHeaderSignature != kDiscEndRecordSignature);

struct DiscSignatures {
  std::uint32_t central_header;
  std::uint32_t local_header;
  std::uint32_t end_record;
};

// The three signatures, put together while the program runs. The launcher reads its archive
// from its own file: a signature written into its code as a constant would stand in that file
// too, and the scan that rebuilds the directory of a damaged archive would take it for a record.
// The launcher uses these, never the constants above.
DiscSignatures DiscSignaturesAtRunTime();

}  // namespace launcher

// Small string, date and percentage routines of the archive reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace archive {

// Replaces every "/" by "\" in place; names read from an archive go through it.
void SlashesToBackslashes(std::string& text);

// The text with ASCII "A" to "Z" lowered; every other byte stays as it is, whatever the locale.
std::string AsciiLower(std::string_view text);

// The last `count` characters of `text` (all of it when it is shorter).
std::string RightPart(const std::string& text, int count);
// The first `count` characters of `text` (all of it when it is shorter).
std::string LeftPart(const std::string& text, int count);

// The extension of a DOS path's last component, with its dot ("" when it has none).
std::string ExtractFileExt(const std::string& path);
// The path with the extension of its last component replaced by `extension` (or added).
std::string ChangeFileExt(const std::string& path, const std::string& extension);

// Clamps each field of a DOS date-time stamp (time in the low word, date in the high word) into
// its range: hour 0-23, minute 0-59, seconds 0-58, year 1980-2099, month 1-12, day 1-31. A stamp
// with every field in range comes back bit for bit; a day past the end of its month is kept.
uint32_t RepairDosDateTime(uint32_t stamp);

// `compressed` as a percentage of `uncompressed`, rounded half to even, within 0-100; 0 when
// `uncompressed` is below 1.
int CompressionPercent(int64_t uncompressed, int64_t compressed);
// `part` as a percentage of `whole`, rounded half to even, within 0-100; 0 when `whole` is not
// positive.
int ClampedPercent(int64_t part, int64_t whole);

// The label of the volume whose root is given ("A:\"), at most 13 characters; empty when the
// drive does not exist or its medium has no label.
std::string VolumeLabel(const std::string& root);

// A zero-terminated text as a string; nullptr gives the empty string.
std::string TextToString(const char* text);
// A newly allocated zero-terminated copy of `text`; nullptr for the empty string.
std::unique_ptr<char[]> StringToText(const std::string& text);

}  // namespace archive

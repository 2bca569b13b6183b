#include "archive/helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/drives.h"

namespace archive {

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void SlashesToBackslashes(std::string& text) {
  std::replace(text.begin(), text.end(), '/', '\\');
}

std::string RightPart(const std::string& text, int count) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string LeftPart(const std::string& text, int count) {
  return text.substr(0, static_cast<std::size_t>(std::max(count, 0)));
}

namespace {

// Where the extension of the path's last component starts, or npos.
std::size_t ExtensionStart(const std::string& path) {
  const std::size_t dot = path.find_last_of(".\\/:");
  return dot != std::string::npos && path[dot] == '.' ? dot : std::string::npos;
}

}  // namespace

std::string ExtractFileExt(const std::string& path) {
  const std::size_t dot = ExtensionStart(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  return path.substr(0, ExtensionStart(path)) + extension;
}

namespace {

// One field of a DOS date-time stamp: where it sits, how wide it is, and its valid range in
// stored units.
struct DosField {
  int shift;
  int bits;
  uint32_t low;
  uint32_t high;
};

// Seconds are stored halved (29 is 58 seconds); years count from 1980 (119 is 2099).
constexpr DosField kDosFields[] = {
    {0, 5, 0, 29},    // seconds / 2
    {5, 6, 0, 59},    // minute
    {11, 5, 0, 23},   // hour
    {16, 5, 1, 31},   // day
    {21, 4, 1, 12},   // month
    {25, 7, 0, 119},  // year - 1980
};

}  // namespace

uint32_t RepairDosDateTime(uint32_t stamp) {
  uint32_t repaired = 0;
  for (const DosField& field : kDosFields) {
    const uint32_t value = (stamp >> field.shift) & ((1u << field.bits) - 1);
    repaired |= std::clamp(value, field.low, field.high) << field.shift;
  }
  return repaired;
}

int CompressionPercent(int64_t uncompressed, int64_t compressed) {
  if (uncompressed < 1) return 0;
  const double percent =
      std::nearbyint(static_cast<double>(compressed) * 100.0 / static_cast<double>(uncompressed));
  return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

int ClampedPercent(int64_t part, int64_t whole) {
  if (whole <= 0) return 0;
  const long double percent =
      std::nearbyint(static_cast<long double>(part) * 100 / static_cast<long double>(whole));
  return static_cast<int>(std::clamp(percent, 0.0L, 100.0L));
}

std::string VolumeLabel(const std::string& root) {
  std::string label = platform::VolumeName(root);
  // Keep 13 characters, cutting only in front of the first byte of a UTF-8 sequence.
  int characters = 0;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80 && ++characters > 13) {
      label.resize(i);
      break;
    }
  }
  return label;
}

std::string TextToString(const char* text) {
  return text == nullptr ? std::string() : text;
}

std::unique_ptr<char[]> StringToText(const std::string& text) {
  if (text.empty()) return nullptr;
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace archive

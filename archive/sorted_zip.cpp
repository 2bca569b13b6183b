#include "archive/sorted_zip.h"

#include <string>

#include "archive/helpers.h"
#include "platform/date_time.h"

namespace archive {

namespace {

// Bytes compared in order with only a-z folded to A-Z: the difference of the first differing
// folded bytes, else of the lengths.
int CompareText(const std::string& a, const std::string& b) {
  const auto fold = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
  };
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) - fold(b[i]);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// The entry's date-time value; a stamp that is no date counts as 0.
double DateTimeOf(const TZipHeaderInfo& entry) {
  return platform::DosDateTimeToDateTime(entry.date_time).value_or(0.0);
}

int RateOf(const TZipHeaderInfo& entry) {
  return CompressionPercent(entry.uncompressed_size, entry.compressed_size);
}

// +1 when `b` is the greater, else -1: the greater goes first and equal keys never meet.
template <typename T>
int GreaterFirst(T a, T b) {
  return b > a ? 1 : -1;
}

}  // namespace

int TSortedZip::Compare(const TObject* a_object, const TObject* b_object) const {
  const auto& a = *static_cast<const TZipHeaderInfo*>(a_object);
  const auto& b = *static_cast<const TZipHeaderInfo*>(b_object);
  switch (sort_mode_) {
    case ByName:
      return CompareText(a.Directory() + a.FileName(), b.Directory() + b.FileName());
    case ByFileName:
      return CompareText(a.FileName(), b.FileName());
    case ByDirectoryName:
      return CompareText(a.Directory(), b.Directory());
    case ByDate:
      return GreaterFirst(DateTimeOf(a), DateTimeOf(b));
    case ByCompressedSize:
      return GreaterFirst(a.compressed_size, b.compressed_size);
    case ByUnCompressedSize:
      return GreaterFirst(a.uncompressed_size, b.uncompressed_size);
    case ByRate:
      return RateOf(b) - RateOf(a);
    case ByNone:
      break;
  }
  if (a.disk_number_start != b.disk_number_start) return a.disk_number_start - b.disk_number_start;
  return a.local_header_offset > b.local_header_offset   ? 1
         : a.local_header_offset < b.local_header_offset ? -1
                                                         : 0;
}

}  // namespace archive

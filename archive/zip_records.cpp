/*
 * Decodes the three ZIP record kinds, central headers, local headers and the end record, into
 * TZipHeaderInfo and TEndCentral. Fields are read little-endian at fixed offsets. Signatures come
 * from one process-wide set that SetZipSignatures replaces, where a zero picks the default. Stored
 * names are turned into a directory ending in "\" plus a file name. Comments are not read with
 * their records: LoadFileComment and LoadComment seek back later, to central_header_offset and
 * comment_position. A failed read puts the stream back where it started, except after ReadCentral
 * has moved to another disk.
 */
#include "archive/zip_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/helpers.h"
#include "platform/oem_code_page.h"

namespace archive {

namespace {

// General-purpose flag bit 11: the name is UTF-8, not code page 437.
constexpr uint16_t kUtf8NameFlag = 0x0800;

// The end-record search looks at most this far back: the largest comment and the record.
constexpr int64_t kEndSearchWindow = 65535 + kEndRecordSize;

// Skips shorter than this are read past.
constexpr uint64_t kSkipByReading = 65536;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to uint32_t before shifting, so the top byte is not shifted into the sign
// bit of a promoted int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A zero argument selects the default signature. local_bytes holds the local signature in file
// order, lowest byte first. end_first_byte is the first stored byte of the end signature, which
// TEndCentral::Read uses as a quick filter.
ZipSignatures MakeSignatures(uint32_t central, uint32_t local, uint32_t end) {
  ZipSignatures s{};
  s.central = central != 0 ? central : kCentralSignature;
  s.local = local != 0 ? local : kLocalSignature;
  s.end = end != 0 ? end : kEndSignature;
  for (int i = 0; i < 4; ++i)
    s.local_bytes[i] = static_cast<uint8_t>(s.local >> (8 * i));
  s.end_first_byte = static_cast<uint8_t>(s.end);
  return s;
}

// Every Signatures() call reads this one object, so SetZipSignatures affects all reads that follow
// it.
ZipSignatures g_signatures = MakeSignatures(0, 0, 0);

// Reads exactly `count` bytes of a name or comment; false on a short read.
bool ReadText(platform::TStream& stream, std::string& text, std::size_t count) {
  // The text is sized to `count` before reading, so after a short read it still holds `count`
  // bytes.
  text.resize(count);
  return stream.Read(text.data(), count) == count;
}

// A newly allocated copy of a zero-terminated text, and its length as a record field.
std::unique_ptr<char[]> CopyText(const char* text, uint16_t& length) {
  std::unique_ptr<char[]> copy = StringToText(TextToString(text));
  // A null copy gives length 0. A longer text has its length reduced modulo 65536 by the cast.
  length = static_cast<uint16_t>(copy ? std::strlen(copy.get()) : 0);
  return copy;
}

}  // namespace

void SetZipSignatures(uint32_t central, uint32_t local, uint32_t end) {
  g_signatures = MakeSignatures(central, local, end);
}

const ZipSignatures& Signatures() {
  return g_signatures;
}

void SkipBytes(platform::TStream& stream, uint64_t count) {
  uint8_t scratch[4096];
  // A skip that starts at 65536 bytes or more is not read at all. For 5000 bytes, 4096 and then
  // 904 are read. Whatever remains after an empty read is sought past.
  while (count > 0 && count < kSkipByReading) {
    const std::size_t n = stream.Read(scratch, std::min<uint64_t>(count, sizeof scratch));
    if (n == 0) break;
    count -= n;
  }
  if (count > 0) stream.Seek(static_cast<int64_t>(count), platform::soFromCurrent);
}

// TZipHeaderInfo

TZipHeaderInfo::TZipHeaderInfo(const TZipHeaderInfo& other) : TObject() {
  *this = other;
}

TZipHeaderInfo& TZipHeaderInfo::operator=(const TZipHeaderInfo& other) {
  // Without this guard, the comment would be rebuilt from the buffer that the assignment itself
  // replaces.
  if (this == &other) return *this;
  version_made_by = other.version_made_by;
  version_needed = other.version_needed;
  flags = other.flags;
  compression_method = other.compression_method;
  date_time = other.date_time;
  crc32 = other.crc32;
  compressed_size = other.compressed_size;
  uncompressed_size = other.uncompressed_size;
  file_name_length = other.file_name_length;
  central_extra_length = other.central_extra_length;
  local_extra_length = other.local_extra_length;
  file_comment_length = other.file_comment_length;
  disk_number_start = other.disk_number_start;
  internal_attributes = other.internal_attributes;
  external_attributes = other.external_attributes;
  local_header_offset = other.local_header_offset;
  central_header_offset = other.central_header_offset;
  selected = other.selected;
  file_name_ = other.file_name_;
  directory_ = other.directory_;
  // The comment is copied into a new buffer, so each entry owns its own text.
  file_comment_ = StringToText(TextToString(other.file_comment_.get()));
  return *this;
}

// The read functions call this first. Fields their record lacks keep these values: ReadCentral
// leaves local_extra_length at 0, and ReadLocal leaves central_extra_length and
// file_comment_length at 0.
void TZipHeaderInfo::Clear() {
  version_made_by = 20;
  version_needed = 20;
  flags = 0;
  compression_method = 8;
  date_time = 0;
  crc32 = 0xFFFFFFFF;
  compressed_size = 0;
  uncompressed_size = 0;
  file_name_length = 0;
  central_extra_length = 0;
  local_extra_length = 0;
  file_comment_length = 0;
  disk_number_start = 0;
  internal_attributes = 1;
  external_attributes = 0x20;
  local_header_offset = 0;
  central_header_offset = 0;
  selected = false;
  file_name_.clear();
  directory_.clear();
  file_comment_.reset();
}

void TZipHeaderInfo::SetFileName(const std::string& name) {
  file_name_ = name;
  // The length is of the stored full name: directory "docs\" plus "a.txt" gives 10. Both setters
  // recompute it, so the order in which they are called does not matter.
  file_name_length = static_cast<uint16_t>(directory_.size() + file_name_.size());
}

void TZipHeaderInfo::SetDirectory(const std::string& directory) {
  directory_ = directory;
  if (!directory_.empty() && directory_.back() != '\\') directory_ += '\\';
  file_name_length = static_cast<uint16_t>(directory_.size() + file_name_.size());
}

void TZipHeaderInfo::SetFileComment(const char* comment) {
  file_comment_ = CopyText(comment, file_comment_length);
}

void TZipHeaderInfo::SetStoredName(std::string name) {
  SlashesToBackslashes(name);
  // flags must already hold the record's value. Both read functions set it before calling here.
  if ((flags & kUtf8NameFlag) == 0) name = platform::OemToAnsi(name);
  // The split is at the last "\" or ":". "docs\a.txt" gives "docs\" and "a.txt". "C:a.txt" gives
  // "C:", which SetDirectory turns into "C:\".
  const std::size_t split = name.find_last_of("\\:");
  const std::size_t name_start = split == std::string::npos ? 0 : split + 1;
  SetFileName(name.substr(name_start));
  SetDirectory(name.substr(0, name_start));
}

bool TZipHeaderInfo::ReadCentral(platform::TStream& stream, const NextDiskFn& next_disk) {
  platform::TStream* source = &stream;
  const int64_t start = stream.Position();
  uint8_t r[kCentralHeaderSize];
  std::size_t got = stream.Read(r, sizeof r);
  const bool signature_seen = got >= 4 && Le32(r) == Signatures().central;
  // A disk change happens only when the fixed part ran short and there was either nothing left or
  // a valid signature. The bytes already read stay in r, and the new disk supplies the rest.
  const bool switch_disk = next_disk && got < sizeof r && (got == 0 || signature_seen);
  if (switch_disk) {
    source = &next_disk();
    got += source->Read(r + got, sizeof r - got);
  }
  std::string name;
  if (got < sizeof r || Le32(r) != Signatures().central || !ReadText(*source, name, Le16(r + 28))) {
    // After a change of disk there is no place to go back to.
    if (!switch_disk) stream.Seek(start, platform::soFromBeginning);
    return false;
  }
  // The extra field and the comment are skipped. The comment is read later by LoadFileComment.
  SkipBytes(*source, Le16(r + 30) + Le16(r + 32));

  // Clearing only after every check has passed means a failed read leaves the entry as it was.
  Clear();
  version_made_by = Le16(r + 4);
  version_needed = Le16(r + 6);
  flags = Le16(r + 8);
  compression_method = Le16(r + 10);
  date_time = RepairDosDateTime(Le32(r + 12));
  crc32 = Le32(r + 16);
  compressed_size = Le32(r + 20);
  uncompressed_size = Le32(r + 24);
  central_extra_length = Le16(r + 30);
  file_comment_length = Le16(r + 32);
  disk_number_start = Le16(r + 34);
  internal_attributes = Le16(r + 36);
  external_attributes = Le32(r + 38);
  local_header_offset = Le32(r + 42);
  // This is the position on the stream where the record began, even when the record continued on
  // the next disk.
  central_header_offset = static_cast<uint32_t>(start);
  SetStoredName(std::move(name));
  return true;
}

bool TZipHeaderInfo::ReadLocal(platform::TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t r[kLocalHeaderSize];
  std::string name;
  // The stream is left just past the name, at the start of the local extra field.
  if (stream.Read(r, sizeof r) != sizeof r || Le32(r) != Signatures().local ||
      !ReadText(stream, name, Le16(r + 26))) {
    stream.Seek(start, platform::soFromBeginning);
    return false;
  }
  Clear();
  // A local header carries neither the version made by nor the attributes, so these are set to 0.
  version_made_by = 0;
  version_needed = Le16(r + 4);
  flags = Le16(r + 6);
  compression_method = Le16(r + 8);
  date_time = RepairDosDateTime(Le32(r + 10));
  crc32 = Le32(r + 14);
  compressed_size = Le32(r + 18);
  uncompressed_size = Le32(r + 22);
  local_extra_length = Le16(r + 28);
  internal_attributes = 0;
  external_attributes = 0;
  local_header_offset = static_cast<uint32_t>(start);
  SetStoredName(std::move(name));
  return true;
}

bool LoadFileComment(platform::TStream& stream, TZipHeaderInfo& entry) {
  // This seeks on the given stream, which must be the one that holds the entry's central record.
  stream.Seek(entry.central_header_offset, platform::soFromBeginning);
  uint8_t r[kCentralHeaderSize];
  if (stream.Read(r, sizeof r) != sizeof r || Le32(r) != Signatures().central) return false;
  SkipBytes(stream, Le16(r + 28) + Le16(r + 30));
  std::string comment;
  ReadText(stream, comment, Le16(r + 32));
  // The comment is passed as zero-terminated text, so the stored comment and file_comment_length
  // both end at the first zero byte.
  entry.SetFileComment(comment.c_str());
  return true;
}

// TEndCentral

TEndCentral::TEndCentral(const TEndCentral& other) : TObject() {
  // operator= does not copy comment_changed, so a copy starts unchanged.
  comment_changed = false;
  *this = other;
}

TEndCentral& TEndCentral::operator=(const TEndCentral& other) {
  if (this == &other) return *this;
  signature = other.signature;
  this_disk = other.this_disk;
  start_disk = other.start_disk;
  entries_this_disk = other.entries_this_disk;
  total_entries = other.total_entries;
  central_size = other.central_size;
  central_offset = other.central_offset;
  comment_length = other.comment_length;
  comment_position = other.comment_position;
  comment_ = StringToText(TextToString(other.comment_.get()));
  return *this;
}

void TEndCentral::Clear() {
  signature = Signatures().end;
  this_disk = 0;
  start_disk = 0;
  entries_this_disk = 0;
  total_entries = 0;
  central_size = 0;
  central_offset = 0;
  comment_length = 0;
  comment_position = 0;
  comment_changed = false;
  comment_.reset();
}

void TEndCentral::StoreComment(const char* comment) {
  // A loaded comment does not set comment_changed. Only SetComment marks a change.
  comment_ = CopyText(comment, comment_length);
}

void TEndCentral::SetComment(const char* comment) {
  StoreComment(comment);
  comment_changed = true;
}

bool TEndCentral::Read(platform::TStream& stream) {
  Clear();
  const int64_t start = stream.Position();
  const int64_t size = stream.Size();
  // Only an empty stream counts as read, using the cleared values. Any other stream too short for
  // a record fails without moving.
  if (size < kEndRecordSize) return size == 0;
  const int64_t window = std::min(kEndSearchWindow, size);
  std::vector<uint8_t> block(static_cast<std::size_t>(window));
  stream.Seek(size - window, platform::soFromBeginning);
  int64_t match = -1;
  if (stream.Read(block.data(), block.size()) == block.size()) {
    const ZipSignatures& s = Signatures();
    // The search runs backward from the last place a whole record fits. The match nearest the end
    // of the file wins.
    for (int64_t at = window - kEndRecordSize; at >= 0 && match < 0; --at) {
      if (block[at] == s.end_first_byte && Le32(&block[at]) == s.end) match = at;
    }
  }
  if (match < 0) {
    // The position is restored only on failure. After a success the stream stays where the block
    // read left it.
    stream.Seek(start, platform::soFromBeginning);
    return false;
  }
  const uint8_t* r = &block[match];
  this_disk = Le16(r + 4);
  start_disk = Le16(r + 6);
  entries_this_disk = Le16(r + 8);
  total_entries = Le16(r + 10);
  central_size = Le32(r + 12);
  central_offset = Le32(r + 16);
  comment_length = Le16(r + 20);
  // This is the absolute offset of the first byte after the fixed record, where LoadComment begins
  // reading.
  comment_position = size - window + match + kEndRecordSize;
  return true;
}

void TEndCentral::LoadComment(platform::TStream& stream) {
  stream.Seek(comment_position, platform::soFromBeginning);
  std::string comment(comment_length, '\0');
  // A short read shrinks the comment to the bytes actually read.
  comment.resize(stream.Read(comment.data(), comment.size()));
  StoreComment(comment.c_str());
}

}  // namespace archive

// The three ZIP records this reader knows, as the archive stores them:
//
//   local file header (30 bytes, then the name and an extra field, then the entry's data)
//     0 signature  4 version needed  6 flags  8 method  10 time  12 date  14 CRC-32
//     18 compressed size  22 uncompressed size  26 name length  28 extra length
//   central-directory file header (46 bytes, then the name, an extra field and a comment)
//     0 signature  4 version made by  6 version needed  8 flags  10 method  12 time  14 date
//     16 CRC-32  20 compressed size  24 uncompressed size  28 name length  30 extra length
//     32 comment length  34 disk number start  36 internal attributes
//     38 external attributes  42 local header offset
//   end of central directory (22 bytes, then the archive comment)
//     0 signature  4 this disk  6 directory start disk  8 entries on this disk
//     10 total entries  12 directory size  16 directory offset  20 comment length
//
// All fields are little-endian; sizes and offsets are 32 bits. The signatures can be replaced
// process-wide (SetZipSignatures), so that a program reads only archives of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/lists.h"
#include "platform/streams.h"

namespace archive {

// The standard signatures, as 32-bit little-endian words.
inline constexpr uint32_t kCentralSignature = 0x02014B50;
inline constexpr uint32_t kLocalSignature = 0x04034B50;
inline constexpr uint32_t kEndSignature = 0x06054B50;

// The fixed lengths of the three records, and of a data descriptor with its signature.
inline constexpr int kLocalHeaderSize = 30;
inline constexpr int kCentralHeaderSize = 46;
inline constexpr int kEndRecordSize = 22;
inline constexpr int kDataDescriptorSize = 16;

// The record signatures in force.
struct ZipSignatures {
  uint32_t central;
  uint32_t local;
  uint32_t end;
  uint8_t local_bytes[4];  // the local signature in file order, for the rebuild scan
  uint8_t end_first_byte;  // the end signature's lowest byte, for the end-record search
};

// Sets the three signatures for the whole process; 0 stands for the standard value.
void SetZipSignatures(uint32_t central, uint32_t local, uint32_t end);
const ZipSignatures& Signatures();

// Switches a multi-disk archive to its next disk and returns the new disk's stream.
using NextDiskFn = std::function<platform::TStream&()>;

// Moves `count` bytes forward. Short distances are read past rather than sought, so that a
// buffered stream keeps its buffer.
void SkipBytes(platform::TStream& stream, uint64_t count);

// One archive entry: the fields of its central record (or local header), its path split into
// Directory and FileName, and its comment once loaded.
class TZipHeaderInfo : public TObject {
 public:
  TZipHeaderInfo() { Clear(); }
  // Copies every field, duplicating the comment.
  TZipHeaderInfo(const TZipHeaderInfo& other);
  TZipHeaderInfo& operator=(const TZipHeaderInfo& other);

  // The values of a fresh record: version 20, deflate, CRC 0xFFFFFFFF, internal attributes 1,
  // the archive attribute (0x20); everything else zero, empty or none.
  void Clear();

  uint16_t version_made_by;
  uint16_t version_needed;
  uint16_t flags;
  uint16_t compression_method;
  uint32_t date_time;  // DOS time in the low word, date in the high word, repaired when read
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint16_t file_name_length;  // length(Directory) + length(FileName)
  uint16_t central_extra_length;
  uint16_t local_extra_length;  // only from a local header
  uint16_t file_comment_length;
  uint16_t disk_number_start;
  uint16_t internal_attributes;
  uint32_t external_attributes;
  uint32_t local_header_offset;
  uint32_t central_header_offset;  // 0 when read from a local header
  bool selected;

  const std::string& FileName() const { return file_name_; }
  // Either setter recomputes file_name_length.
  void SetFileName(const std::string& name);
  const std::string& Directory() const { return directory_; }
  // A non-empty directory gets a trailing "\" when it lacks one.
  void SetDirectory(const std::string& directory);

  // The comment, nullptr until loaded.
  const char* FileComment() const { return file_comment_.get(); }
  // Stores a copy of `comment` (nullptr or "" for none) and its length.
  void SetFileComment(const char* comment);
  bool HasComment() const { return file_comment_length != 0; }
  // Flag bit 0: the data is encrypted. Flag bit 3: sizes and CRC follow the data.
  bool Encrypted() const { return (flags & 0x0001) != 0; }
  bool HasDescriptor() const { return (flags & 0x0008) != 0; }

  // Reads the central record at the stream's position and leaves the stream at the next one.
  // When the stream ends before the record (or inside it, after its signature) and `next_disk`
  // is given, the rest comes from the stream it returns. False, with the stream back where it
  // started, when no complete record with the central signature and its whole name is there.
  bool ReadCentral(platform::TStream& stream, const NextDiskFn& next_disk = nullptr);
  // Reads the local header at the stream's position and leaves the stream behind its name.
  // False, with the stream back where it started, when no complete header is there.
  bool ReadLocal(platform::TStream& stream);

 private:
  // Stores a stored path: "/" becomes "\", names without the UTF-8 flag are converted from code
  // page 437, and the path is split after its last "\" or ":".
  void SetStoredName(std::string name);

  std::string file_name_;
  std::string directory_;
  std::unique_ptr<char[]> file_comment_;
};

// Loads an entry's comment from its central record (found again at its central header offset)
// and leaves the stream behind it; false when the record is not there.
bool LoadFileComment(platform::TStream& stream, TZipHeaderInfo& entry);

// The end-of-central-directory record.
class TEndCentral : public TObject {
 public:
  TEndCentral() { Clear(); }
  // Copies every field but comment_changed, duplicating the comment.
  TEndCentral(const TEndCentral& other);
  TEndCentral& operator=(const TEndCentral& other);

  // The signature in force, every other field zero or none.
  void Clear();

  uint32_t signature;
  uint16_t this_disk;   // 0-based disk that holds this record
  uint16_t start_disk;  // 0-based disk where the central directory starts
  uint16_t entries_this_disk;
  uint16_t total_entries;
  uint32_t central_size;
  uint32_t central_offset;  // on the start disk
  uint16_t comment_length;
  int64_t comment_position;  // file position of the archive comment
  bool comment_changed;

  // The archive comment, nullptr until loaded.
  const char* Comment() const { return comment_.get(); }
  // Stores a copy of `comment` and its length and marks the comment as changed.
  void SetComment(const char* comment);

  // Searches the stream's last 65557 bytes (the largest comment and the record) backwards for
  // the end signature and takes the record found there. An empty stream is an archive without
  // entries; a stream of 1 to 21 bytes, or one without the signature, gives false and is left
  // where it was.
  bool Read(platform::TStream& stream);
  // Reads comment_length bytes at comment_position (fewer where the stream ends) and keeps
  // them as the comment, which counts as unchanged.
  void LoadComment(platform::TStream& stream);

 private:
  void StoreComment(const char* comment);

  std::unique_ptr<char[]> comment_;
};

}  // namespace archive

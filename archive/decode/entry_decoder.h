// The decoding interface of the archive reader: what the extraction driver hands to the decoders
// (an entry's description, a source of its compressed bytes, a sink for its plain bytes, the
// run's work buffers and progress hooks) and what it gets back (the CRC-32 of everything written
// and the byte counts). The decoders know nothing of the driver's classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "archive/decode/zip_crypto.h"

namespace archive {

// Compression methods the entry's method field names.
enum CompressionMethod : uint16_t {
  kStored = 0,
  kShrunk = 1,
  kReducedFactor1 = 2,
  kReducedFactor4 = 5,
  kImploded = 6,
  kDeflated = 8,
};

// Whether a decoder exists for the method.
inline bool MethodSupported(uint16_t method) {
  return method <= kImploded || method == kDeflated;
}

// General-purpose flag bits the decoders look at.
enum EntryFlag : uint16_t {
  kFlagEncrypted = 0x0001,
  kFlagExplode8kDictionary = 0x0002,
  kFlagExplodeLiteralTree = 0x0004,
  kFlagDataDescriptor = 0x0008,
};

// What the decoders need to know of one entry; the driver fills it from the entry's header.
struct EntryInfo {
  uint16_t method = kStored;
  uint16_t flags = 0;
  uint32_t dos_date_time = 0;     // DOS time in the low word, date in the high word
  uint32_t crc32 = 0;             // the stored CRC-32
  int64_t compressed_size = 0;    // as stored: includes the 12-byte encryption header
  int64_t uncompressed_size = 0;  // as stored

  bool Encrypted() const { return (flags & kFlagEncrypted) != 0; }
  bool HasDescriptor() const { return (flags & kFlagDataDescriptor) != 0; }
};

// Where compressed bytes come from. The driver positions it at the entry's data (at the
// encryption header for a password check, past it for decoding).
class CompressedSource {
 public:
  virtual ~CompressedSource() = default;

  // Fills `buffer` with the next `size` bytes of the archive. The driver lets window messages
  // through first when it is asked to, carries on at the start of the next disk of a multi-disk
  // set, and raises EFatalUnzipError("Premature end of file reached") when the archive ends
  // before `size` bytes came.
  virtual void Read(uint8_t* buffer, size_t size) = 0;
};

// Where plain bytes go: the entry's output file.
class PlainSink {
 public:
  virtual ~PlainSink() = default;

  // Writes `size` bytes and returns how many were accepted (fewer means the write failed).
  virtual size_t Write(const uint8_t* data, size_t size) = 0;
};

// Sizes of the three work buffers of a run.
inline constexpr size_t kWindowBlockSize = 32780;
inline constexpr size_t kInputBlockSize = 32769;
inline constexpr size_t kOutputBlockSize = 32769;
// Bytes read from the archive at a time, and plain bytes written at a time.
inline constexpr size_t kChunkSize = 32768;

// One extraction run's shared decoding resources: the work buffers, allocated once for the run,
// the run's byte totals and its progress hooks. The driver creates it at the start of a run and
// destroys it at the end, and keeps `total_to_write` up to date as entries are selected or
// skipped.
class DecodeRun {
 public:
  DecodeRun();
  DecodeRun(const DecodeRun&) = delete;
  DecodeRun& operator=(const DecodeRun&) = delete;

  // The window block: inflate's and explode's sliding window, unreduce's window and follower
  // sets, unshrink's code tables and output stack. Allocated as 16-bit words so that unshrink
  // may use part of it as a table of codes; every other decoder sees bytes.
  uint8_t* Window() { return reinterpret_cast<uint8_t*>(window_.get()); }
  uint16_t* WindowWords() { return window_.get(); }
  uint8_t* Input() { return input_.get(); }
  uint8_t* Output() { return output_.get(); }

  // Fired after every output block when set (the driver sets them from OnFilePercentDone and
  // OnTotalPercentDone): the entry's percentage of its uncompressed size written, and the run's
  // percentage of `total_to_write`.
  std::function<void(int percent)> on_file_percent_done;
  std::function<void(int percent)> on_total_percent_done;

  int64_t total_to_write = 0;
  int64_t total_written = 0;

 private:
  std::unique_ptr<uint16_t[]> window_;
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> output_;
};

// Decodes one entry. The driver makes one per attempt at an entry (a new one when a changed
// password restarts the entry), runs the password check when the entry is encrypted, then
// Decode, and finally compares Crc32() with the stored CRC-32. The CRC and byte counts stay
// readable after Decode raised.
class EntryDecoder {
 public:
  EntryDecoder(DecodeRun& run, const EntryInfo& entry);

  // Reads the 12-byte encryption header from `source` and tries `password` on it: true when
  // its last decrypted byte equals the entry's check byte. The keys are then in their
  // post-header state, which Decode uses. On false the driver may step its source back by
  // 12 bytes and try another password.
  bool CheckPassword(CompressedSource& source, std::string_view password);

  // Resets the decoding state and the CRC, then decodes the entry's data from `source` (placed
  // just past the encryption header of an encrypted entry) into `sink`, dispatching on the
  // method. Corrupt data stops the decoder silently (the CRC verdict then fails the entry); an
  // unsupported method shows "Unknown Compression Method" and writes nothing. Raises
  // EBiggerThanUncompressed when the output would exceed the uncompressed size,
  // ECantWriteUCF when the sink refuses bytes, and whatever the source raises.
  void Decode(CompressedSource& source, PlainSink& sink);

  // The CRC-32 of every byte written so far (already inverted; compare with the stored one).
  uint32_t Crc32() const { return ~running_crc_; }
  int64_t BytesWritten() const { return written_; }

 private:
  DecodeRun& run_;
  EntryInfo entry_;
  ZipCrypto keys_;
  uint32_t running_crc_ = 0xFFFFFFFF;
  int64_t written_ = 0;
};

}  // namespace archive

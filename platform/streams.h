// The class library's streams over POSIX files: the abstract TStream, THandleStream over an open
// file descriptor and TFileStream, which opens a file by name with the library's open-mode word.
// Also the list and stream exceptions of the class library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace platform {

// A stream that cannot move, read, write or resize as asked.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened: `Cannot open file "NAME". REASON`.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A file that cannot be created: `Cannot create file "NAME". REASON`.
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A list used outside its bounds or against its rules.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Origins of TStream::Seek.
inline constexpr int soFromBeginning = 0;
inline constexpr int soFromCurrent = 1;
inline constexpr int soFromEnd = 2;

// The open-mode word of TFileStream: an access value (low two bits) ORed with a sharing value,
// or fmCreate alone. POSIX has no sharing modes, so the sharing bits are accepted and not
// enforced: other processes may always read and write the file.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
// Creates the file for reading and writing, truncating an existing one.
inline constexpr uint16_t fmCreate = 0xFFFF;

// A sequence of bytes with a position. Read and Write return how many bytes they moved, fewer
// than asked only at the end of the data or when the medium refuses more.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Moves to `offset` counted from the origin (soFromBeginning, soFromCurrent, soFromEnd) and
  // returns the new position.
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t position) { Seek(position, soFromBeginning); }

  // The length of the data; the position is left where it was.
  virtual int64_t Size();
  // Streams that cannot change their length raise EStreamError.
  virtual void SetSize(int64_t size);
};

// A stream in memory that grows as it is written; a write past the end fills the gap with zeros.
class TMemoryStream : public TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Raises EStreamError for an unknown origin or a position before the start.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;

  const std::vector<uint8_t>& Memory() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  std::size_t position_ = 0;
};

// A stream over a file descriptor that the caller opened and closes.
class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle) : handle_(handle) {}

  int Handle() const { return handle_; }

  // Read and Write retry interrupted and partial transfers; an error ends the transfer early.
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Raises EStreamError for an unknown origin or a position the file cannot take.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;
  // Truncates or extends the file; the position stays where it was.
  void SetSize(int64_t size) override;

  // Asks the system to write the file's cached data to the disk; false when it could not.
  bool FlushFileBuffers();

 protected:
  int handle_;
};

// A file opened by its DOS path (turned into a host path by the path layer, platform/paths.h),
// closed when the stream is destroyed. `mode` is the open-mode word. Raises EFCreateError when
// fmCreate fails and EFOpenError for any other failure (a folder is not a file and is refused).
class TFileStream : public THandleStream {
 public:
  TFileStream(const std::string& file_name, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
};

}  // namespace platform

/*
 * Implements the stream classes over memory and over file descriptors. TStream's own Size finds
 * the length by seeking to the end and back, so it serves any stream whose Seek works.
 * TMemoryStream keeps its bytes in a vector with its own position, while THandleStream passes
 * reads, writes and seeks to the descriptor and retries partial transfers through MoveAll.
 * TFileStream opens its descriptor inside the base initializer, so a failed open raises before any
 * stream exists and the destructor only ever closes a handle that opened.
 */
#include "platform/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/paths.h"

namespace platform {

// A zero seek from the current position reads the position without moving it; it is restored after
// the end is found, e.g. at 10 of 40 bytes this returns 40 and leaves the position at 10.
int64_t TStream::Size() {
  const int64_t position = Seek(0, soFromCurrent);
  const int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::SetSize(int64_t) {
  throw EStreamError("Stream size cannot be changed");
}

namespace {

// Repeats `move` (a read or a write of what is left after `done` bytes) until `count` bytes
// have moved, the end of the data, or a failure other than an interruption.
template <typename Move>
std::size_t MoveAll(std::size_t count, Move move) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = move(done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return done;
}

void CheckOrigin(int origin) {
  if (origin != soFromBeginning && origin != soFromCurrent && origin != soFromEnd) {
    throw EStreamError("Invalid seek origin (" + std::to_string(origin) + ")");
  }
}

// The position that `offset` from `origin` names, given the current position and size.
int64_t SeekTarget(int64_t offset, int origin, int64_t position, int64_t size) {
  CheckOrigin(origin);
  // The offset is added to the origin's base, e.g. Seek(-4, soFromEnd) on 10 bytes gives 6.
  return offset + (origin == soFromCurrent ? position : origin == soFromEnd ? size : 0);
}

}  // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // A position past the end, which Seek allows, reads nothing instead of underflowing the
  // subtraction.
  const std::size_t n = position_ < data_.size() ? std::min(count, data_.size() - position_) : 0;
  if (n == 0) return 0;
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // Resizing zero-fills any gap before the position, e.g. writing 2 bytes at position 5 of a
  // 3-byte stream gives 7 bytes with bytes 3 and 4 zero.
  if (data_.size() < position_ + count) data_.resize(position_ + count);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  const int64_t target = SeekTarget(offset, origin, static_cast<int64_t>(position_), Size());
  // A target beyond the end is accepted; only a negative one is refused.
  if (target < 0) throw EStreamError("Cannot seek to " + std::to_string(target));
  position_ = static_cast<std::size_t>(target);
  return target;
}

// The position is left as it was, even past the new end, where reads then return 0.
void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Cannot set the size to " + std::to_string(size));
  data_.resize(static_cast<std::size_t>(size));
}

std::size_t THandleStream::Read(void* buffer, std::size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  return MoveAll(count,
                 [&](std::size_t done) { return ::read(handle_, bytes + done, count - done); });
}

std::size_t THandleStream::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  return MoveAll(count,
                 [&](std::size_t done) { return ::write(handle_, bytes + done, count - done); });
}

int64_t THandleStream::Seek(int64_t offset, int origin) {
  CheckOrigin(origin);
  // The origins go to lseek unchanged, so this checks at compile time that their values match.
  static_assert(SEEK_SET == soFromBeginning && SEEK_CUR == soFromCurrent && SEEK_END == soFromEnd);
  const off_t position = ::lseek(handle_, static_cast<off_t>(offset), origin);
  if (position < 0) {
    throw EStreamError("Cannot seek to " + std::to_string(offset) + ". " + std::strerror(errno));
  }
  return position;
}

int64_t THandleStream::Size() {
  struct stat status;
  if (::fstat(handle_, &status) != 0) {
    throw EStreamError(std::string("Cannot read the file size. ") + std::strerror(errno));
  }
  return status.st_size;
}

void THandleStream::SetSize(int64_t size) {
  if (::ftruncate(handle_, static_cast<off_t>(size)) != 0) {
    throw EStreamError("Cannot set the file size to " + std::to_string(size) + ". " +
                       std::strerror(errno));
  }
}

bool THandleStream::FlushFileBuffers() {
  return ::fsync(handle_) == 0;
}

namespace {

int OpenFlags(uint16_t mode) {
  // fmCreate is tested as the whole word first: 0xFFFF & 3 is 3, which the switch would refuse.
  if (mode == fmCreate) return O_RDWR | O_CREAT | O_TRUNC;
  switch (mode & 3) {
    case fmOpenRead:
      return O_RDONLY;
    case fmOpenWrite:
      return O_WRONLY;
    case fmOpenReadWrite:
      return O_RDWR;
    default:
      return -1;
  }
}

// Opens the file, refusing folders; raises the class library's open or create error.
int OpenFile(const std::string& file_name, uint16_t mode) {
  const int flags = OpenFlags(mode);
  const std::optional<std::string> host = HostPath(file_name);
  // The error starts as EINVAL for an unknown access value or ENOENT for a path the path layer
  // cannot map, and is replaced by errno when open or fstat fails.
  int error = flags < 0 ? EINVAL : ENOENT;
  if (flags >= 0 && host) {
    const int handle = ::open(host->c_str(), flags | O_CLOEXEC, 0666);
    if (handle >= 0) {
      struct stat status;
      if (::fstat(handle, &status) != 0) {
        error = errno;
      } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
      } else {
        return handle;
      }
      ::close(handle);
    } else {
      error = errno;
    }
  }
  const std::string reason = std::strerror(error);
  if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + file_name + "\". " + reason);
  throw EFOpenError("Cannot open file \"" + file_name + "\". " + reason);
}

}  // namespace

TFileStream::TFileStream(const std::string& file_name, uint16_t mode)
    : THandleStream(OpenFile(file_name, mode)), file_name_(file_name) {}

TFileStream::~TFileStream() {
  ::close(handle_);
}

}  // namespace platform

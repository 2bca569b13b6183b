// Buffered streams: TS_BufferStream puts one block of memory between its user and a source
// stream, so that reads and writes reach the source only as whole-buffer fills and flushes (a
// read of 32 KiB or more with nothing buffered goes straight to the source instead);
// TLFNFileStream is the same over a file that it opens and owns. The archive is read
// through one, and every extracted file is written through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/streams.h"

namespace archive {

using platform::EStreamError;

class TS_BufferStream : public platform::TStream {
 public:
  enum class BufferState : uint8_t { Idle, Reading, Writing };
  using Notify = std::function<void(TS_BufferStream& sender)>;

  // Buffers `source`, which stays the caller's and must outlive this stream. Raises
  // EStreamError when `buffer_size` is below 1.
  TS_BufferStream(platform::TStream& source, int32_t buffer_size);
  // Flushes pending writes; with FlushOnDestroy, after a write, over a file handle, also asks
  // the system to put the file's data on the disk.
  ~TS_BufferStream() override;
  TS_BufferStream(const TS_BufferStream&) = delete;
  TS_BufferStream& operator=(const TS_BufferStream&) = delete;

  // Returns fewer bytes than asked only at the end of the source.
  std::size_t Read(void* buffer, std::size_t count) override {
    // Most requests are small and lie inside the buffered data.
    if (state_ == BufferState::Reading && count <= end_ - current_) {
      if (count == 1) {
        *static_cast<uint8_t*>(buffer) = buffer_[current_];
      } else {
        std::memcpy(buffer, buffer_.get() + current_, count);
      }
      current_ += count;
      return count;
    }
    return ReadThroughBuffer(buffer, count);
  }
  // Returns fewer bytes than asked when the source refused a flush.
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Origins 0, 1 and 2; from the end the offset always counts backwards, whatever its sign.
  // Seek(0, 1) reports the position and keeps the buffer; any move discards it.
  int64_t Seek(int64_t offset, int origin) override;
  // The source's size, or the position when writing has gone beyond it.
  int64_t Size() override;

  // Refills the buffer from the source; true when at least one byte came.
  bool FillBuffer();
  // Writes the pending bytes to the source; true when it took all of them.
  bool FlushBuffer();
  // Steps back over the byte just read, storing `byte` in its place. Raises
  // EStreamError("\020Putback overflow") when no byte of the buffer lies behind the position.
  void PutBack(uint8_t byte);

  int32_t BufferSize() const { return buffer_size_; }
  BufferState State() const { return state_; }
  bool FlushOnDestroy() const { return flush_on_destroy_; }
  void SetFlushOnDestroy(bool flush) { flush_on_destroy_ = flush; }

  // Called after every fill and every flush.
  Notify OnFillBuffer;
  Notify OnFlushBuffer;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Requests of at least this many bytes bypass an empty buffer.
  static constexpr std::size_t kDirectRead = 32768;

  // Read for requests that need a fill, a flush first, or go past the buffered data.
  std::size_t ReadThroughBuffer(void* buffer, std::size_t count);
  // The distance from the source's position to this stream's position.
  int64_t Correction() const;
  // The source's position is followed here instead of asked for: asking costs a system call,
  // and the directory read asks once per record. Unknown (-1) until first needed.
  int64_t SourcePosition();
  std::size_t ReadSource(void* buffer, std::size_t count);
  void SeekSource(int64_t target);

  platform::TStream& source_;
  const int32_t buffer_size_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t current_ = kNone;  // next byte to read or write; kNone while nothing is buffered
  std::size_t end_;              // end of the bytes read, or of the room for writing
  BufferState state_ = BufferState::Idle;
  bool flush_on_destroy_ = false;
  bool written_ = false;
  int64_t source_position_ = -1;
};

namespace detail {
// Holds the file of a TLFNFileStream, so that it is opened before and closed after the buffer.
struct OwnedFile {
  OwnedFile(const std::string& file_name, uint16_t mode) : file(file_name, mode) {}
  platform::TFileStream file;
};
}  // namespace detail

// A buffered stream over a file it opens with the open-mode word `mode` (platform::fmCreate,
// fmOpenRead | fmShareDenyWrite, ...) and closes after the last flush. `flush_out` asks for the
// data to be put on the disk at the end; it applies only to files opened for writing.
class TLFNFileStream : private detail::OwnedFile, public TS_BufferStream {
 public:
  TLFNFileStream(const std::string& file_name, int32_t buffer_size, bool flush_out, uint16_t mode);

  // The file's descriptor.
  int Handle() const { return file.Handle(); }
};

}  // namespace archive

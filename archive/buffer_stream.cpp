/*
 * Buffers a source stream in one block that is idle, holds read-ahead, or holds pending writes, as
 * state_ says. The source's position is cached and moved by every read, write and seek made here,
 * so this stream's position is that value plus Correction(). Switching from reading to writing
 * seeks the source back over unread bytes, and switching the other way flushes pending ones first.
 */
#include "archive/buffer_stream.h"

#include <algorithm>
#include <cstring>

namespace archive {

TS_BufferStream::TS_BufferStream(platform::TStream& source, int32_t buffer_size)
    : source_(source), buffer_size_(buffer_size) {
  if (buffer_size < 1) {
    throw EStreamError("Invalid buffer size (" + std::to_string(buffer_size) + ")");
  }
  buffer_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<std::size_t>(buffer_size));
  // end_ starts at the full size so that a first Read, which turns current_ from kNone into end_,
  // finds nothing buffered and fills.
  end_ = static_cast<std::size_t>(buffer_size);
}

TS_BufferStream::~TS_BufferStream() {
  // A refused flush is not reported from here.
  if (state_ == BufferState::Writing) FlushBuffer();
  if (flush_on_destroy_ && written_) {
    if (auto* handle = dynamic_cast<platform::THandleStream*>(&source_)) {
      handle->FlushFileBuffers();
    }
  }
}

int64_t TS_BufferStream::Correction() const {
  switch (state_) {
    case BufferState::Reading:
      // Example: 1000 bytes read from a 4096-byte fill leave the source 3096 bytes ahead, so the
      // correction is -3096.
      return -static_cast<int64_t>(end_ - current_);
    case BufferState::Writing:
      // Pending bytes are not in the source yet: 1808 buffered bytes put this stream 1808 past it.
      return static_cast<int64_t>(current_);
    case BufferState::Idle:
      break;
  }
  return 0;
}

int64_t TS_BufferStream::SourcePosition() {
  // Asked once, then kept up to date by ReadSource, FlushBuffer and SeekSource.
  if (source_position_ < 0) source_position_ = source_.Position();
  return source_position_;
}

std::size_t TS_BufferStream::ReadSource(void* buffer, std::size_t count) {
  const std::size_t got = source_.Read(buffer, count);
  if (source_position_ >= 0) source_position_ += static_cast<int64_t>(got);
  return got;
}

void TS_BufferStream::SeekSource(int64_t target) {
  source_position_ = source_.Seek(target, platform::soFromBeginning);
}

bool TS_BufferStream::FillBuffer() {
  const std::size_t got = ReadSource(buffer_.get(), static_cast<std::size_t>(buffer_size_));
  current_ = 0;
  end_ = got;
  // An empty read leaves end_ at 0 and the state Idle, and the hook still fires.
  state_ = got > 0 ? BufferState::Reading : BufferState::Idle;
  if (OnFillBuffer) OnFillBuffer(*this);
  return got > 0;
}

bool TS_BufferStream::FlushBuffer() {
  const std::size_t pending = current_ == kNone ? 0 : current_;
  const std::size_t written = source_.Write(buffer_.get(), pending);
  if (source_position_ >= 0) source_position_ += static_cast<int64_t>(written);
  const bool accepted = written == pending;
  // The buffer is emptied even when the source took only part of it; only the result tells.
  current_ = 0;
  state_ = BufferState::Idle;
  if (OnFlushBuffer) OnFlushBuffer(*this);
  return accepted;
}

std::size_t TS_BufferStream::ReadThroughBuffer(void* buffer, std::size_t count) {
  if (state_ == BufferState::Writing) {
    FlushBuffer();
    current_ = kNone;
  }
  // current_ equal to end_ marks the buffer as read out, so the loop fills it or reads directly
  // from the source, which any flush above left at this stream's position.
  if (current_ == kNone) current_ = end_;
  auto* out = static_cast<uint8_t*>(buffer);
  std::size_t copied = 0;
  while (copied < count) {
    if (current_ == end_ && count - copied >= kDirectRead) {
      // A large request with nothing buffered goes straight to the source: the bytes are
      // copied once instead of twice, and one call per request costs little beside the copy.
      const std::size_t n = ReadSource(out + copied, count - copied);
      copied += n;
      // Nothing stays buffered, so Correction() is 0 and the cached source position is this
      // stream's.
      current_ = kNone;
      state_ = BufferState::Idle;
      break;
    }
    // A fill that brings nothing is the end of the source; what was copied so far is returned.
    if (current_ == end_ && !FillBuffer()) break;
    const std::size_t n = std::min(count - copied, end_ - current_);
    std::memcpy(out + copied, buffer_.get() + current_, n);
    current_ += n;
    copied += n;
  }
  return copied;
}

std::size_t TS_BufferStream::Write(const void* buffer, std::size_t count) {
  if (state_ != BufferState::Writing) {
    // Read-ahead data is dropped: the source goes back to where this stream stands.
    if (state_ == BufferState::Reading) SeekSource(SourcePosition() + Correction());
    current_ = 0;
    end_ = static_cast<std::size_t>(buffer_size_);
    state_ = BufferState::Idle;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  std::size_t copied = 0;
  while (copied < count) {
    const std::size_t n = std::min(count - copied, end_ - current_);
    std::memcpy(buffer_.get() + current_, in + copied, n);
    current_ += n;
    copied += n;
    // A full block is flushed at once, so the buffer is never full when Write returns.
    if (current_ == end_ && !FlushBuffer()) {
      // The bytes of this call in the refused block did not arrive.
      copied -= n;
      break;
    }
  }
  // Example: 10000 bytes into a 4096-byte buffer make two flushes and leave 1808 pending; a
  // current_ of 0 leaves the state Idle.
  if (current_ != 0) state_ = BufferState::Writing;
  // Set even for a count of 0; only the destructor's disk flush looks at it.
  written_ = true;
  return copied;
}

int64_t TS_BufferStream::Seek(int64_t offset, int origin) {
  const int64_t current = SourcePosition() + Correction();
  int64_t target;
  switch (origin) {
    case platform::soFromBeginning:
      target = offset;
      break;
    case platform::soFromCurrent:
      target = current + offset;
      break;
    case platform::soFromEnd:
      // Pending bytes past the source's end count toward the end.
      target = std::max(source_.Size(), current) - (offset < 0 ? -offset : offset);
      break;
    default:
      throw platform::Exception("\\030Invalid seek origin (" + std::to_string(origin) + ")");
  }
  if (target == current) return current;
  if (state_ == BufferState::Writing && !FlushBuffer()) throw EStreamError("\\012Seek error");
  SeekSource(target);
  // Read-ahead is dropped; the next Read fills from the new position.
  current_ = kNone;
  state_ = BufferState::Idle;
  return target;
}

int64_t TS_BufferStream::Size() {
  return std::max(source_.Size(), SourcePosition() + Correction());
}

void TS_BufferStream::PutBack(uint8_t byte) {
  // current_ is kNone after a seek or a direct read, so a put-back there raises even though a byte
  // was just read.
  if (current_ == kNone || current_ == 0) throw EStreamError("\\020Putback overflow");
  buffer_[--current_] = byte;
}

TLFNFileStream::TLFNFileStream(const std::string& file_name, int32_t buffer_size, bool flush_out,
                               uint16_t mode)
    : OwnedFile(file_name, mode), TS_BufferStream(file, buffer_size) {
  // flush_out is kept only when one of the low two bits of mode is set.
  SetFlushOnDestroy(flush_out && (mode & 3) != 0);
}

}  // namespace archive

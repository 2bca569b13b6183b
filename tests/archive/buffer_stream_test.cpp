/*
 * Checks TS_BufferStream against an in-memory source stream that counts the reads and writes
 * reaching it and can cap how much it accepts. Across reads, seeks, put-backs, writes and changes
 * of direction, the tests compare the bytes and positions with the source's counters. They show
 * which calls are served from the buffer, which go through to the source, and when buffered writes
 * are flushed, including on destruction. The last tests open TLFNFileStream on a temporary file
 * and check its round trip and which open modes flush on destruction.
 */
#include "archive/buffer_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "tests/archive/exception_message.h"
#include "tests/temp_tree.h"

namespace archive {
namespace {

using testing::MessageOf;

// A source stream in memory that counts the calls reaching it and can refuse writes once it
// holds `capacity` bytes.
class MemoryStream : public platform::TStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> data = {}) : data(std::move(data)) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    ++reads;
    // The inner min stops the unsigned subtraction from wrapping once position is past the end.
    // With 100 bytes and position 120 it gives 100 - 100 = 0, so nothing is read.
    const std::size_t n = std::min(count, data.size() - std::min(data.size(), position));
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    return n;
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    ++writes;
    // The same clamp against capacity. With capacity 150, position 100 and a count of 100, only 50
    // bytes are accepted, which is the short write the refused-flush test relies on.
    const std::size_t n = std::min(count, capacity - std::min(capacity, position));
    // The vector grows to the end of the write. Any gap left by a seek past the end is filled with
    // value-initialised zero bytes.
    if (data.size() < position + n) data.resize(position + n);
    std::memcpy(data.data() + position, buffer, n);
    position += n;
    return n;
  }
  int64_t Seek(int64_t offset, int origin) override {
    // Any origin other than the beginning or the current position counts from the end of the data.
    const int64_t base = origin == platform::soFromBeginning ? 0
                         : origin == platform::soFromCurrent ? static_cast<int64_t>(position)
                                                             : static_cast<int64_t>(data.size());
    position = static_cast<std::size_t>(base + offset);
    return base + offset;
  }

  std::vector<uint8_t> data;
  std::size_t position = 0;
  // The cast gives the largest size_t, so writes are unlimited until a test lowers the capacity.
  std::size_t capacity = static_cast<std::size_t>(-1);
  int reads = 0;
  int writes = 0;
};

std::vector<uint8_t> Counting(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // The values wrap after 255, so byte i holds i mod 256. For indexes below 256 the byte equals
  // its own offset.
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

TEST(BufferStreamTest, ReadsOfAnySizeGiveTheSourceBytes) {
  const std::vector<uint8_t> bytes = Counting(1000);
  // The request sizes lie below, at and above the 64-byte buffer. The last one is larger than the
  // whole source.
  for (std::size_t request : {1u, 3u, 16u, 100u, 4096u}) {
    MemoryStream source(bytes);
    TS_BufferStream stream(source, 64);
    std::vector<uint8_t> got;
    std::vector<uint8_t> chunk(request);
    while (std::size_t n = stream.Read(chunk.data(), request)) {
      got.insert(got.end(), chunk.begin(), chunk.begin() + n);
      EXPECT_EQ(stream.Position(), static_cast<int64_t>(got.size()));
    }
    EXPECT_EQ(got, bytes) << "requests of " << request;
    // 1000 bytes in 64-byte fills take 16 reads, plus one that finds the end. The bound of 1000 /
    // 64 + 3 = 18 allows for that.
    EXPECT_LE(source.reads, 1000 / 64 + 3) << "only whole-buffer fills reach the source";
  }
}

TEST(BufferStreamTest, LargeRequestsBypassAnEmptyBuffer) {
  const std::vector<uint8_t> bytes = Counting(100000);
  MemoryStream source(bytes);
  TS_BufferStream stream(source, 1000);
  std::vector<uint8_t> got(40010);
  // This first read fills the 1000-byte buffer with one source read.
  EXPECT_EQ(stream.Read(got.data(), 10), 10u);
  // The first 990 bytes come from the buffer. The remaining 39010 are read straight from the
  // source in a single call, so the count of source reads is 2.
  EXPECT_EQ(stream.Read(got.data() + 10, 40000), 40000u);
  EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40010));
  EXPECT_EQ(source.reads, 2) << "the rest of the fill, then one read of the remainder";
  EXPECT_EQ(stream.Position(), 40010);
  uint8_t byte;
  EXPECT_EQ(stream.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, bytes[40010]);
}

TEST(BufferStreamTest, SeekTargets) {
  struct Case {
    int64_t offset;
    int origin;
    int64_t target;
  };
  // Each case first reads 30 bytes. From the end of the 100 bytes, offsets of -10 and +10 both
  // land at 90, and 0 lands at 100, where the next read returns nothing. From the current
  // position, +5 gives 35 and -5 gives 25.
  for (const Case& c : {Case{-10, 2, 90}, Case{10, 2, 90}, Case{0, 2, 100}, Case{7, 0, 7},
                        Case{5, 1, 35}, Case{-5, 1, 25}}) {
    MemoryStream source(Counting(100));
    TS_BufferStream stream(source, 16);
    uint8_t buffer[30];
    stream.Read(buffer, 30);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.target) << c.offset << " from " << c.origin;
    EXPECT_EQ(stream.Read(buffer, 1), c.target < 100 ? 1u : 0u);
    if (c.target < 100) {
      // Counting() makes each byte below 256 equal to its offset, so the byte read must equal the
      // target.
      EXPECT_EQ(buffer[0], c.target);
    }
  }
  MemoryStream source;
  TS_BufferStream stream(source, 16);
  EXPECT_EQ(MessageOf<platform::Exception>([&] { stream.Seek(0, 3); }),
            "\\030Invalid seek origin (3)");
}

TEST(BufferStreamTest, OnlyARealMoveDiscardsTheBuffer) {
  MemoryStream source(Counting(100));
  TS_BufferStream stream(source, 50);
  uint8_t byte;
  stream.Read(&byte, 1);
  // A seek of 0 from the current position keeps the Reading state, and the next byte still comes
  // from the buffer.
  EXPECT_EQ(stream.Seek(0, 1), 1);
  EXPECT_EQ(stream.State(), TS_BufferStream::BufferState::Reading);
  stream.Read(&byte, 1);
  EXPECT_EQ(source.reads, 1) << "Seek(0, 1) kept the buffered data";
  // The stream is at 2 after two reads, so +1 lands at 3. Although 3 lies inside the 50 buffered
  // bytes, the state turns Idle and the next read goes to the source again.
  EXPECT_EQ(stream.Seek(1, 1), 3);
  EXPECT_EQ(stream.State(), TS_BufferStream::BufferState::Idle);
  stream.Read(&byte, 1);
  EXPECT_EQ(byte, 3);
  EXPECT_EQ(source.reads, 2) << "a move inside the buffer still refills";
}

TEST(BufferStreamTest, PutBackStepsBackInsideTheBufferOnly) {
  MemoryStream source(Counting(10));
  TS_BufferStream stream(source, 4);
  const std::string overflow = "\\020Putback overflow";
  // Nothing has been read yet, so there is no byte in the buffer to step back over.
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream.PutBack(1); }), overflow) << "nothing read";
  uint8_t bytes[4];
  stream.Read(bytes, 2);
  // The stream steps back from 2 to 1, and the next read yields 0xAA in place of the byte that was
  // there.
  stream.PutBack(0xAA);
  EXPECT_EQ(stream.Position(), 1);
  stream.Read(bytes, 3);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0xAA, 2, 3}));
  // With a 4-byte buffer, bytes 0 to 3 are used up, so this read fills bytes 4 to 7. One put-back
  // succeeds, but a second would reach before the fill's start.
  stream.Read(bytes, 1);  // the first byte of the next fill
  stream.PutBack(4);
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream.PutBack(3); }), overflow) << "after a fill";
}

TEST(BufferStreamTest, WritesReachTheSourceInWholeBuffers) {
  MemoryStream source;
  const std::vector<uint8_t> bytes = Counting(250);
  {
    TS_BufferStream stream(source, 100);
    // 250 bytes go in as 30-byte writes through a 100-byte buffer. The buffer is passed to the
    // source whenever it is full, twice (200 bytes), and 50 bytes stay buffered.
    for (std::size_t at = 0; at < bytes.size(); at += 30) {
      const std::size_t n = std::min<std::size_t>(30, bytes.size() - at);
      EXPECT_EQ(stream.Write(bytes.data() + at, n), n);
    }
    EXPECT_EQ(stream.Position(), 250);
    // Size() already counts the 50 bytes still held in the buffer.
    EXPECT_EQ(stream.Size(), 250);
    EXPECT_EQ(source.writes, 2);
  }
  EXPECT_EQ(source.writes, 3) << "the rest is flushed on destruction";
  EXPECT_EQ(source.data, bytes);
}

TEST(BufferStreamTest, SwitchingDirectionKeepsThePosition) {
  MemoryStream source(Counting(100));
  {
    TS_BufferStream stream(source, 32);
    uint8_t buffer[10];
    stream.Read(buffer, 10);
    // The literal is passed as raw memory of 2 bytes; its terminating zero is not written.
    stream.Write("\xFF\xFE", 2);  // over bytes 10 and 11, dropping the read-ahead
    EXPECT_EQ(stream.Position(), 12);
    // The flushed bytes 10 and 11 reach the source, and reading resumes at byte 12, which is still
    // the original value.
    stream.Read(buffer, 2);  // flushes first, then reads on
    EXPECT_EQ(buffer[0], 12);
    EXPECT_EQ(stream.Position(), 14);
    EXPECT_EQ(stream.Seek(0, 2), 100);
    EXPECT_EQ(stream.Read(buffer, 10), 0u);
    // A write at the end extends the source by one byte, to a size of 101.
    stream.Write("\xFD", 1);  // after reading to the end
    EXPECT_EQ(stream.Size(), 101);
  }
  EXPECT_EQ(source.data.size(), 101u);
  EXPECT_EQ(source.data[10], 0xFF);
  EXPECT_EQ(source.data[11], 0xFE);
  EXPECT_EQ(source.data[12], 12);
  EXPECT_EQ(source.data[100], 0xFD);
}

TEST(BufferStreamTest, ARefusedFlushShortensTheWriteAndFailsASeek) {
  MemoryStream source;
  source.capacity = 150;
  TS_BufferStream stream(source, 100);
  const std::vector<uint8_t> bytes = Counting(200);
  // These 100 bytes fill the 100-byte buffer and are accepted whole.
  EXPECT_EQ(stream.Write(bytes.data(), 100), 100u);
  // Passing the full buffer to the source meets the 150-byte cap, so this second write returns
  // fewer than 100.
  EXPECT_LT(stream.Write(bytes.data(), 100), 100u) << "the second block met a full source";
  EXPECT_EQ(stream.Write(bytes.data(), 10), 10u);
  // With capacity 0 the flush that Seek() makes before moving is refused, and the seek raises
  // instead.
  source.capacity = 0;
  EXPECT_EQ(MessageOf<EStreamError>([&] { stream.Seek(0, 0); }), "\\012Seek error");
}

TEST(BufferStreamTest, FillAndFlushNotify) {
  std::string events;
  MemoryStream source(Counting(10));
  TS_BufferStream stream(source, 4);
  // The lambda checks that the sender is this stream and records one F for each fill.
  stream.OnFillBuffer = [&](TS_BufferStream& sender) {
    EXPECT_EQ(&sender, &stream);
    events += 'F';
  };
  stream.OnFlushBuffer = [&](TS_BufferStream&) { events += 'W'; };
  uint8_t buffer[20];
  EXPECT_EQ(stream.Read(buffer, 20), 10u);
  // With 4-byte buffers, 5 bytes cause one flush of a full buffer. The fifth byte is still
  // buffered when the events are compared.
  stream.Write(buffer, 5);
  EXPECT_EQ(events, "FFFFW") << "three fills with data, one at the end, one flush of a full buffer";
}

TEST(BufferStreamTest, RefusesAnEmptyBuffer) {
  MemoryStream source;
  // A buffer size of 0 is refused when the stream is constructed.
  EXPECT_THROW(TS_BufferStream(source, 0), EStreamError);
}

class FileStreamTest : public ::testing::Test {
 protected:
  tests::TempTree tree_;
};

TEST_F(FileStreamTest, WritesAndReadsAFile) {
  const std::string path = tree_.Path("out.bin");
  const std::vector<uint8_t> bytes = Counting(5000);
  {
    // The arguments after the path are the buffer size, the flag that the case table below calls
    // flush_out, and the open mode.
    TLFNFileStream out(path, 1024, true, platform::fmCreate);
    EXPECT_GE(out.Handle(), 0);
    EXPECT_EQ(out.Write(bytes.data(), bytes.size()), bytes.size());
  }
  TLFNFileStream in(path, 1024, false, platform::fmOpenRead | platform::fmShareDenyWrite);
  EXPECT_EQ(in.Size(), 5000);
  std::vector<uint8_t> got(6000);
  // The request is for 6000 bytes, and only the 5000 in the file come back.
  EXPECT_EQ(in.Read(got.data(), got.size()), 5000u);
  got.resize(5000);
  EXPECT_EQ(got, bytes);
}

TEST_F(FileStreamTest, OnlyStreamsOpenedForWritingFlushToDisk) {
  const std::string path = tree_.Path("f");
  // The file is created with one byte, so the read and write modes below find an existing file.
  std::ofstream(path) << "x";
  struct Case {
    bool flush_out;
    uint16_t mode;
    bool flush_on_destroy;
  };
  // FlushOnDestroy() is expected to be true only when flush_out is set and the mode writes
  // (fmCreate or fmOpenWrite). Read modes stay false even with flush_out set.
  for (const Case& c :
       {Case{true, platform::fmCreate, true}, Case{false, platform::fmCreate, false},
        Case{true, platform::fmOpenWrite, true},
        Case{true, platform::fmOpenRead | platform::fmShareDenyWrite, false},
        Case{true, platform::fmOpenRead | platform::fmShareCompat, false}}) {
    TLFNFileStream stream(path, 16, c.flush_out, c.mode);
    // std::hex prints a failing case's mode in hexadecimal, as its flags are combined.
    EXPECT_EQ(stream.FlushOnDestroy(), c.flush_on_destroy) << std::hex << c.mode;
  }
}

}  // namespace
}  // namespace archive

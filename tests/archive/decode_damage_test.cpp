// Damaged and hand-made streams: every decoding error stops the decoder quietly (the CRC verdict
// then fails the entry), and the output path raises on the three conditions it owns.
#include <gtest/gtest.h>

#include <vector>

#include "archive/decode/crc32.h"
#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"
#include "platform/user_interface.h"
#include "tests/archive/corpus_manifest.h"
#include "tests/archive/raw_zip.h"
#include "tests/corpus.h"

namespace archive {
namespace {

using testing::ListEntries;
using testing::MemorySink;
using testing::MemorySource;
using testing::RawEntry;
using testing::ReadFileBytes;

uint32_t CrcOf(const std::string& text) {
  return ~CrcUpdate(kCrcStart, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Packs deflate fields least significant bit first; Huffman codes go most significant bit
// first.
class BitWriter {
 public:
  BitWriter& Bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
      Bit((value >> i) & 1);
    return *this;
  }
  BitWriter& Code(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;)
      Bit((code >> i) & 1);
    return *this;
  }
  // Symbols of the fixed literal/length code.
  BitWriter& Fixed(unsigned symbol) {
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    return Code(0xC0 + symbol - 280, 8);
  }
  BitWriter& Literals(const std::string& text) {
    for (char c : text)
      Fixed(static_cast<uint8_t>(c));
    return *this;
  }
  BitWriter& AlignToByte() {
    while (used_ % 8 != 0)
      Bit(0);
    return *this;
  }
  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  void Bit(unsigned bit) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<uint8_t>(bit << (used_ % 8));
    ++used_;
  }
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

struct Result {
  uint32_t crc;
  int64_t written;
  std::string text;
};

Result Decode(const std::vector<uint8_t>& data, EntryInfo info) {
  DecodeRun run;
  EntryDecoder decoder(run, info);
  MemorySource source(data.data(), data.size());
  MemorySink sink(true);
  try {
    decoder.Decode(source, sink);
  } catch (const EBiggerThanUncompressed&) {
    // As in the driver: the entry stays unfinished and fails its CRC.
  }
  return {decoder.Crc32(), decoder.BytesWritten(),
          std::string(sink.bytes.begin(), sink.bytes.end())};
}

EntryInfo Deflated(const std::vector<uint8_t>& data, const std::string& expected) {
  EntryInfo info;
  info.method = kDeflated;
  info.compressed_size = static_cast<int64_t>(data.size());
  info.uncompressed_size = static_cast<int64_t>(expected.size());
  info.crc32 = CrcOf(expected);
  return info;
}

TEST(InflateTest, FinalEmptyStoredBlockEndsTheStream) {
  auto data = BitWriter()
                  .Bits(0, 1)
                  .Bits(1, 2)
                  .Literals("abc")
                  .Fixed(256)
                  .Bits(1, 1)  // a final stored block of length 0
                  .Bits(0, 2)
                  .AlignToByte()
                  .Bits(0, 16)
                  .Bits(0xFFFF, 16)
                  .Bytes();
  Result got = Decode(data, Deflated(data, "abc"));
  EXPECT_EQ(got.text, "abc");
  EXPECT_EQ(got.crc, CrcOf("abc"));
}

TEST(InflateTest, MatchesCopyOverlappingRunsAndLongDistances) {
  // "ab" then a match of 10 at distance 2, then a literal and a match at distance 12.
  auto data = BitWriter()
                  .Bits(1, 1)
                  .Bits(1, 2)
                  .Literals("ab")
                  .Fixed(264)
                  .Code(1, 5)  // length 10, distance code 1 = 2
                  .Literals("x")
                  .Fixed(257)
                  .Code(6, 5)
                  .Bits(3, 2)  // length 3, distance code 6: 9 + 3
                  .Fixed(256)
                  .Bytes();
  std::string expected = "ababababababx";
  expected += expected.substr(expected.size() - 12, 3);
  Result got = Decode(data, Deflated(data, expected));
  EXPECT_EQ(got.text, expected);
}

// A match that ends exactly at the end of the 32768-byte window, then more output.
TEST(InflateTest, MatchEndingAtTheWindowEndIsWrittenOut) {
  BitWriter data;
  data.Bits(1, 1).Bits(1, 2).Literals("ab");
  for (int i = 0; i < 127; ++i)
    data.Fixed(285).Code(0, 5);  // 258 bytes at distance 1
  // Enough input after the boundary for the decoder's fast path to be the one that reaches it.
  const std::string tail = "cdefghijklmnopqrstuvwxyz";
  data.Literals(tail).Fixed(256);
  std::string expected = "a" + std::string(1 + 127 * 258, 'b') + tail;
  ASSERT_EQ(expected.size(), 32768 + tail.size());
  class BlockSizes : public PlainSink {
   public:
    size_t Write(const uint8_t*, size_t size) override {
      sizes.push_back(size);
      return size;
    }
    std::vector<size_t> sizes;
  } sink;
  DecodeRun run;
  EntryDecoder decoder(run, Deflated(data.Bytes(), expected));
  std::vector<uint8_t> bytes = data.Bytes();
  MemorySource source(bytes.data(), bytes.size());
  decoder.Decode(source, sink);
  EXPECT_EQ(decoder.Crc32(), CrcOf(expected));
  EXPECT_EQ(sink.sizes, (std::vector<size_t>{32768, tail.size()}));
}

// Each stream is broken in one way; the decoder must stop without writing and without raising.
TEST(InflateTest, DecodingErrorsStopQuietlyWithoutOutput) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  BitWriter too_many_codes;  // dynamic block declaring 287 literal/length codes
  too_many_codes.Bits(1, 1).Bits(2, 2).Bits(30, 5).Bits(0, 5).Bits(15, 4);
  for (int i = 0; i < 19; ++i)
    too_many_codes.Bits(4, 3);
  BitWriter too_many_distances;  // 31 distance codes
  too_many_distances.Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(30, 5).Bits(15, 4);
  for (int i = 0; i < 19; ++i)
    too_many_distances.Bits(4, 3);
  BitWriter oversubscribed;  // code-length code with nineteen 1-bit codes
  oversubscribed.Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(15, 4);
  for (int i = 0; i < 19; ++i)
    oversubscribed.Bits(1, 3);
  BitWriter repeat_first;  // code-length symbol 16 with no length before it
  repeat_first.Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(0, 4);
  repeat_first.Bits(1, 3).Bits(1, 3).Bits(0, 3).Bits(0, 3).Code(0, 1).Bits(0, 2);
  const Case cases[] = {
      {"287 literal/length codes", too_many_codes.Bytes()},
      {"31 distance codes", too_many_distances.Bytes()},
      {"over-subscribed code-length code", oversubscribed.Bytes()},
      {"repeat with nothing to repeat", repeat_first.Bytes()},
      {"reserved block type", BitWriter().Bits(1, 1).Bits(3, 2).Bits(0, 13).Bytes()},
      {"stored length without its complement",
       BitWriter().Bits(1, 1).Bits(0, 2).AlignToByte().Bits(5, 16).Bits(5, 16).Bytes()},
      {"stored block cut short", BitWriter()
                                     .Bits(1, 1)
                                     .Bits(0, 2)
                                     .AlignToByte()
                                     .Bits(5, 16)
                                     .Bits(0xFFFA, 16)
                                     .Bits(0, 16)
                                     .Bytes()},
      {"literal/length symbol 286",
       BitWriter().Bits(1, 1).Bits(1, 2).Literals("ab").Fixed(286).Fixed(256).Bytes()},
      {"distance symbol 30",
       BitWriter().Bits(1, 1).Bits(1, 2).Literals("ab").Fixed(257).Code(30, 5).Fixed(256).Bytes()},
      {"distance before the start",
       BitWriter().Bits(1, 1).Bits(1, 2).Literals("ab").Fixed(257).Code(2, 5).Fixed(256).Bytes()},
      {"no end of block", BitWriter().Bits(1, 1).Bits(1, 2).Literals("abc").Bytes()},
      {"no final block", BitWriter().Bits(0, 1).Bits(1, 2).Literals("abc").Fixed(256).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result got = Decode(c.data, Deflated(c.data, "abc"));
    EXPECT_EQ(got.written, 0);
    EXPECT_NE(got.crc, CrcOf("abc"));
  }
}

// Every legacy and deflated corpus entry, cut to half its data and with damaged bytes: no crash,
// no hang, and never the stored CRC.
TEST(DamagedCorpusTest, CutAndFlippedEntriesFailTheirCrc) {
  REQUIRE_CORPUS();
  const char* archives[] = {"shrink-pkzip.zip",       "reduce1-pkzip.zip",
                            "reduce2-pkzip.zip",      "reduce3-pkzip.zip",
                            "reduce4-pkzip.zip",      "implode-mixed-pkzip.zip",
                            "implode-4k3t-hwzip.zip", "implode-8k2t-hwzip.zip",
                            "implode-bmp750k.zip",    "sfx-stub16k-adjusted.exe"};
  int damaged = 0;
  for (const char* name : archives) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> zip = ReadFileBytes(testing::CorpusZipFolder() + "/" + name);
    for (const RawEntry& entry : ListEntries(zip)) {
      if (entry.info.method == kStored || entry.info.compressed_size < 16) continue;
      SCOPED_TRACE(entry.name);
      std::vector<uint8_t> data(zip.begin() + entry.data_offset,
                                zip.begin() + entry.data_offset + entry.info.compressed_size);
      EntryInfo cut = entry.info;
      cut.compressed_size /= 2;
      EXPECT_NE(Decode(data, cut).crc, entry.info.crc32);
      for (size_t at : {size_t{0}, size_t{3}, data.size() / 3, data.size() / 2}) {
        std::vector<uint8_t> flipped = data;
        flipped[at] ^= 0x5A;
        Result got = Decode(flipped, entry.info);
        EXPECT_NE(got.crc, entry.info.crc32) << "byte " << at;
        ++damaged;
      }
    }
  }
  EXPECT_GT(damaged, 40);
}

TEST(DamagedLegacyTest, MalformedHeadersStopBeforeAnyOutput) {
  REQUIRE_CORPUS();
  struct Case {
    const char* what;
    uint16_t method;
    uint16_t flags;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      // Length tree of 2 bytes covering 16 + 16 codes, not 64.
      {"explode tree short of 64 codes", kImploded, 0, {1, 0xF5, 0xF5, 0, 0, 0, 0}},
      // Literal tree: one byte covering 16 codes, and then 240 more would be needed.
      {"explode tree over 256 codes", kImploded, 4, {0, 0xF7, 0, 0, 0}},
      // 64 codes of length 1: over-subscribed.
      {"explode tree over-subscribed", kImploded, 0, {3, 0xF0, 0xF0, 0xF0, 0xF0, 0, 0, 0}},
      // The first code of shrunk data must be a byte.
      {"unshrink first code past 255", kShrunk, 0, {0xFF, 0x01, 0, 0}},
      // Follower sets cut short.
      {"unreduce follower sets cut short", kReducedFactor4, 0, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryInfo info;
    info.method = c.method;
    info.flags = c.flags;
    info.compressed_size = static_cast<int64_t>(c.data.size());
    info.uncompressed_size = 1000;
    info.crc32 = 0x12345678;
    Result got = Decode(c.data, info);
    EXPECT_EQ(got.written, 0);
  }
}

// The paths' own failures, on a stored entry of 15498 bytes.
class OutputPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_CORPUS();
    zip_ = ReadFileBytes(testing::CorpusZipFolder() + "/dd-stored.zip");
    entry_ = ListEntries(zip_).at(0);
  }
  std::vector<uint8_t> zip_;
  RawEntry entry_;
};

TEST_F(OutputPathTest, OutputBeyondTheUncompressedSizeRaises) {
  EntryInfo info = entry_.info;
  info.uncompressed_size -= 1;
  DecodeRun run;
  EntryDecoder decoder(run, info);
  MemorySource source(zip_.data() + entry_.data_offset, zip_.size() - entry_.data_offset);
  MemorySink sink;
  EXPECT_THROW(decoder.Decode(source, sink), EBiggerThanUncompressed);
  EXPECT_EQ(sink.total, 0u);
  EXPECT_EQ(decoder.BytesWritten(), 0);
  EXPECT_NE(decoder.Crc32(), info.crc32);
}

TEST_F(OutputPathTest, ShortWriteRaises) {
  class FullDisk : public PlainSink {
   public:
    size_t Write(const uint8_t*, size_t size) override { return size / 2; }
  } sink;
  DecodeRun run;
  EntryDecoder decoder(run, entry_.info);
  MemorySource source(zip_.data() + entry_.data_offset, zip_.size() - entry_.data_offset);
  try {
    decoder.Decode(source, sink);
    FAIL() << "no exception";
  } catch (const ECantWriteUCF& e) {
    EXPECT_EQ(e.Message(), "Cant write uncompressed file!");
  }
}

TEST_F(OutputPathTest, ArchiveEndingInsideTheDataRaises) {
  DecodeRun run;
  EntryDecoder decoder(run, entry_.info);
  MemorySource source(zip_.data() + entry_.data_offset, 10);
  MemorySink sink;
  EXPECT_THROW(decoder.Decode(source, sink), EFatalUnzipError);
}

// Percentages after every output block: the entry's reaches exactly 100, the run's follows the
// run totals, and the run's byte count grows across entries.
TEST(ProgressTest, PercentagesFollowTheBlocksWritten) {
  REQUIRE_CORPUS();
  std::vector<uint8_t> zip = ReadFileBytes(testing::CorpusZipFolder() + "/implode-bmp750k.zip");
  RawEntry bmp = ListEntries(zip).at(0);
  ASSERT_EQ(bmp.info.uncompressed_size, 750054);
  DecodeRun run;
  run.total_to_write = 2 * bmp.info.uncompressed_size;
  std::vector<int> file_percents;
  std::vector<int> total_percents;
  run.on_file_percent_done = [&](int p) { file_percents.push_back(p); };
  run.on_total_percent_done = [&](int p) { total_percents.push_back(p); };
  for (int pass = 0; pass < 2; ++pass) {
    EntryDecoder decoder(run, bmp.info);
    MemorySource source(zip.data() + bmp.data_offset, zip.size() - bmp.data_offset);
    MemorySink sink;
    decoder.Decode(source, sink);
    EXPECT_EQ(decoder.Crc32(), bmp.info.crc32);
  }
  const size_t blocks = (750054 + 32767) / 32768;
  ASSERT_EQ(file_percents.size(), 2 * blocks);
  EXPECT_EQ(file_percents[0], 4);  // 32768 of 750054
  EXPECT_EQ(file_percents[blocks - 1], 100);
  EXPECT_EQ(*std::max_element(file_percents.begin(), file_percents.end()), 100);
  EXPECT_EQ(total_percents[blocks - 1], 50);
  EXPECT_EQ(total_percents.back(), 100);
  EXPECT_EQ(run.total_written, 2 * 750054);
}

}  // namespace
}  // namespace archive

// The decoders fed with the raw entry data of real archives, and with damaged streams.
#include <gtest/gtest.h>

#include <map>

#include "archive/decode/crc32.h"
#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"
#include "platform/user_interface.h"
#include "tests/archive/corpus_manifest.h"
#include "tests/archive/raw_zip.h"
#include "tests/corpus.h"

namespace archive {
namespace {

using testing::CorpusArchives;
using testing::CorpusEntry;
using testing::CorpusZipFolder;
using testing::ListEntries;
using testing::MemorySink;
using testing::MemorySource;
using testing::RawEntry;
using testing::ReadFileBytes;

struct Outcome {
  bool password_ok = true;
  uint32_t crc = 0;
  int64_t written = 0;
  std::vector<uint8_t> bytes;
};

// Decodes one entry as the driver would: password check at the encryption header, then the
// data after it.
Outcome DecodeEntry(const std::vector<uint8_t>& zip, const RawEntry& entry,
                    const std::string& password = "") {
  DecodeRun run;
  EntryDecoder decoder(run, entry.info);
  MemorySource source(zip.data() + entry.data_offset, zip.size() - entry.data_offset);
  Outcome outcome;
  if (entry.info.Encrypted()) outcome.password_ok = decoder.CheckPassword(source, password);
  MemorySink sink(true);
  decoder.Decode(source, sink);
  outcome.crc = decoder.Crc32();
  outcome.written = decoder.BytesWritten();
  outcome.bytes = std::move(sink.bytes);
  EXPECT_EQ(outcome.written, static_cast<int64_t>(outcome.bytes.size()));
  return outcome;
}

bool Supported(unsigned method) {
  return method <= 6 || method == 8;
}

// Every entry of every single-file archive of the corpus whose method we decode: the size and
// CRC-32 the manifest gives, encrypted ones with their passwords.
TEST(CorpusDecodeTest, EveryEntryMatchesTheManifest) {
  REQUIRE_CORPUS();
  // Sets are read elsewhere; an archive without entries has nothing to decode.
  auto manifest = CorpusArchives();
  std::erase_if(manifest, [](const auto& archive) {
    return archive.first.find(" + ") != std::string::npos || archive.second.empty();
  });
  ASSERT_GT(manifest.size(), 20u);
  std::map<unsigned, int> decoded_per_method;
  for (const auto& [archive, rows] : manifest) {
    SCOPED_TRACE(archive);
    std::vector<uint8_t> zip = ReadFileBytes(CorpusZipFolder() + "/" + archive);
    size_t base = archive.find("unadjusted") != std::string::npos
                      ? (archive.rfind("prefix43", 0) == 0 ? 43 : 1024)
                      : 0;
    std::vector<RawEntry> entries = ListEntries(zip, base);
    ASSERT_EQ(entries.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const CorpusEntry& row = rows[i];
      SCOPED_TRACE(row.name);
      ASSERT_EQ(entries[i].info.method, row.method);
      if (!Supported(row.method)) continue;
      Outcome got = DecodeEntry(zip, entries[i], row.password);
      EXPECT_TRUE(got.password_ok);
      EXPECT_EQ(got.written, row.uncompressed_size);
      EXPECT_EQ(got.crc, row.crc32);
      ++decoded_per_method[row.method];
    }
  }
  // Every method is present in the corpus: a missing one means the manifest was misread.
  for (unsigned method : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u}) {
    EXPECT_GT(decoded_per_method[method], 0) << "method " << method;
  }
}

// The reduced files exist under other methods too: decoding them must give the same bytes.
TEST(CorpusDecodeTest, ReducedFilesEqualTheirShrunkAndImplodedTwins) {
  REQUIRE_CORPUS();
  auto decode_named = [](const std::string& archive, const std::string& name) {
    std::vector<uint8_t> zip = ReadFileBytes(CorpusZipFolder() + "/" + archive);
    for (const RawEntry& e : ListEntries(zip)) {
      if (e.name == name) return DecodeEntry(zip, e).bytes;
    }
    ADD_FAILURE() << name << " not in " << archive;
    return std::vector<uint8_t>{};
  };
  EXPECT_EQ(decode_named("oldunzip-reduce4.zip", "R.BIN"),
            decode_named("oldunzip-shrink.zip", "S.BIN"));
  EXPECT_EQ(decode_named("zip2-reduce4.zip", "first.txt"),
            decode_named("zip2-shrink.zip", "FIRST.TXT"));
  for (const char* archive : {"reduce1-pkzip.zip", "reduce2-pkzip.zip", "reduce3-pkzip.zip"}) {
    EXPECT_EQ(decode_named(archive, "TEST.EXE"),
              decode_named("implode-mixed-pkzip.zip", "EXE/TEST.EXE"));
  }
}

TEST(PasswordTest, WrongPasswordsAreRefusedByTheCheckByte) {
  REQUIRE_CORPUS();
  struct Case {
    const char* archive;
    const char* wrong;
  };
  for (const Case& c : {Case{"zipcrypto-stored.zip", "Test"}, Case{"zipcrypto-deflate.zip", ""},
                        Case{"zipcrypto-deflate-dd.zip", "1234567"}}) {
    SCOPED_TRACE(c.archive);
    std::vector<uint8_t> zip = ReadFileBytes(CorpusZipFolder() + "/" + c.archive);
    for (const RawEntry& e : ListEntries(zip)) {
      if (!e.info.Encrypted()) continue;
      SCOPED_TRACE(e.name);
      Outcome got = DecodeEntry(zip, e, c.wrong);
      EXPECT_FALSE(got.password_ok);
      if (e.info.uncompressed_size > 0) {
        EXPECT_NE(got.crc, e.info.crc32);
      }
    }
  }
}

// With a data descriptor the check byte is the DOS time's high byte; the CRC's high byte
// differs for these entries, so checking against it would refuse the right password.
TEST(PasswordTest, DataDescriptorEntriesAreCheckedAgainstTheTime) {
  REQUIRE_CORPUS();
  std::vector<uint8_t> zip = ReadFileBytes(CorpusZipFolder() + "/zipcrypto-deflate-dd.zip");
  for (RawEntry e : ListEntries(zip)) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(e.info.HasDescriptor());
    ASSERT_NE((e.info.dos_date_time >> 8) & 0xFF, e.info.crc32 >> 24);
    EXPECT_TRUE(DecodeEntry(zip, e, "12345678").password_ok);
    e.info.flags &= ~kFlagDataDescriptor;
    EXPECT_FALSE(DecodeEntry(zip, e, "12345678").password_ok);
  }
}

TEST(UnsupportedMethodTest, ShowsTheMessageAndWritesNothing) {
  REQUIRE_CORPUS();
  for (const char* archive : {"method7-tokenize.zip", "deflate64.zip", "bzip2.zip"}) {
    SCOPED_TRACE(archive);
    platform::RecordingUi ui;
    platform::ScopedUi scoped(ui);
    std::vector<uint8_t> zip = ReadFileBytes(CorpusZipFolder() + "/" + archive);
    RawEntry entry = ListEntries(zip).at(0);
    Outcome got = DecodeEntry(zip, entry);
    EXPECT_EQ(got.written, 0);
    EXPECT_EQ(got.crc, 0u);
    EXPECT_NE(got.crc, entry.info.crc32);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unknown Compression Method");
    EXPECT_EQ(ui.messages[0].caption, "Zip Error");
  }
}

TEST(CrcTest, MatchesTheStandardCheckValue) {
  const std::string text = "123456789";
  auto data = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(~CrcUpdate(kCrcStart, data, text.size()), 0xCBF43926u);
  // The wide paths and byte-at-a-time agree at every length and alignment.
  std::vector<uint8_t> bytes(400);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 37 + i / 7);
  for (size_t start = 0; start < 17; ++start) {
    for (size_t length = 0; start + length <= bytes.size(); length += 3) {
      uint32_t bytewise = kCrcStart;
      for (size_t i = 0; i < length; ++i)
        bytewise = CrcByte(bytewise, bytes[start + i]);
      EXPECT_EQ(CrcUpdate(kCrcStart, bytes.data() + start, length), bytewise);
    }
  }
}

}  // namespace
}  // namespace archive

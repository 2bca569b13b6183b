/*
 * Tests how ZipDirectory reads an archive's central directory, using TestOwner as the
 * DirectoryOwner that opens files, switches disks, answers a missing end record with a chosen mode
 * and counts every callback the read makes. Each DirectoryTest case builds an archive with
 * MakeZip, writes it to a temporary folder and reads it. The case then checks the entries in the
 * sorted view or in disk order, along with the disk mode, the Rebuilt flag that follows a scan of
 * local headers, and the exception type and message of a failed read. The corpus cases read the
 * shared sample archives and compare every entry, and the local header found at its offset, with
 * the manifest. TearDown sets the record signatures back to 0, 0, 0, so signatures changed by one
 * case do not reach the next.
 */
#include "archive/directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/errors.h"
#include "archive/helpers.h"
#include "tests/archive/corpus_manifest.h"
#include "tests/archive/exception_message.h"
#include "tests/archive/zip_writer.h"
#include "tests/corpus.h"
#include "tests/temp_tree.h"

namespace archive {
namespace {

using testing::CorpusArchives;
using testing::CorpusEntry;
using testing::CorpusZipFolder;
using testing::EndRecord;
using testing::EndSpec;
using testing::EntrySpec;
using testing::MakeZip;
using testing::MessageOf;
using testing::Stamp;
using testing::WriteFile;
using testing::ZipParts;

// The component's side of a directory read: opens the archive, or disk N of a set from a list
// of files, and counts what the read asked of it.
class TestOwner : public DirectoryOwner {
 public:
  // `disks` are the files of a multi-disk set, first disk first; the last one is opened. An
  // empty name is a disk that cannot be had.
  explicit TestOwner(std::vector<std::string> disks) : disks_(std::move(disks)) {
    // The read starts from the last file, where a set's end record lies; the other files are
    // opened only when the read asks for them through SwitchToDisk.
    Open(disks_.back());
  }
  // A single archive is a set of one disk, so ZipName and the stream start on that file.
  explicit TestOwner(const std::string& path) : TestOwner(std::vector<std::string>{path}) {}

  const std::string& ZipName() const override { return zip_name_; }
  // This is only usable while a file is open, because ClearDirectory resets the stream.
  TS_BufferStream& ArchiveStream() override { return *stream_; }
  // Small, so that records cross buffer fills.
  int32_t BufferSize() const override { return 512; }
  // Disk numbers asked for here count from 1, so disk N is disks_[N - 1]. Each request is recorded
  // before it is checked, so refused requests also show up in `switches`.
  void SwitchToDisk(int disk) override {
    switches.push_back(disk);
    // An out-of-range number or an empty name is treated as the user cancelling the disk prompt,
    // which ends the read with EUserCanceled.
    if (disk < 1 || disk > static_cast<int>(disks_.size()) || disks_[disk - 1].empty()) {
      throw EUserCanceled("User canceled loading new disk.");
    }
    Open(disks_[disk - 1]);
    // The directory counts disks from 0. A request for disk 1 opens disks_[0] and sets the current
    // disk to 0.
    directory.SetCurrentDisk(disk - 1);
  }
  // The read calls this when it finds no end record. The mode returned decides between an error
  // and a scan of local headers.
  TIncompleteZipMode InCompleteZip() override {
    ++incomplete_events;
    return incomplete_mode;
  }
  // These counters let the tests check how often a long scan yields and whether the cursor is
  // reset after a failure.
  void ProcessMessages() override { ++messages; }
  void RestoreCursor() override { ++cursor_resets; }
  // The read calls this when it fails. It leaves no open stream, no entries and no name.
  void ClearDirectory() override {
    stream_.reset();
    directory.Clear();
    zip_name_.clear();
    ++clears;
  }

  // The owner passes itself, so every callback above is served by this object.
  void Read() { directory.Read(*this); }

  // Directory + FileName of every entry, in sorted-view order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < directory.EntryCount(); ++i) {
      // The sorted view follows the sort mode, while Entries() keeps the order found on disk.
      const TZipHeaderInfo& e = *directory.SortedView()->Entry(i);
      names.push_back(e.Directory() + e.FileName());
    }
    return names;
  }

  ZipDirectory directory;
  // With this default a missing end record ends the read in EIncompleteZip, with the message
  // "Incomplete Zip File".
  TIncompleteZipMode incomplete_mode = izAssumeMulti;
  std::vector<int> switches;
  int incomplete_events = 0;
  int messages = 0;
  int cursor_resets = 0;
  int clears = 0;

 private:
  // The stream of the previous disk is released before the next one is made, so at most one disk's
  // stream exists at a time.
  void Open(const std::string& path) {
    stream_.reset();
    zip_name_ = path;
    // Files are opened read-only with the 512-byte buffer from BufferSize.
    stream_ = std::make_unique<TLFNFileStream>(path, BufferSize(), false,
                                               platform::fmOpenRead | platform::fmShareDenyWrite);
  }

  std::vector<std::string> disks_;
  std::string zip_name_;
  std::unique_ptr<TLFNFileStream> stream_;
};

class DirectoryTest : public ::testing::Test {
 protected:
  // SignaturesOfTheProgramsOwn changes process-wide record signatures. Resetting them here keeps
  // later cases on the standard ones even if that case stops early.
  void TearDown() override { SetZipSignatures(0, 0, 0); }

  // Writes `bytes` to a file of the temporary folder and returns its path.
  std::string File(const std::string& name, const std::string& bytes) const {
    // Writing the same name again overwrites that file, which lets EndRecordSearch reuse "end.zip"
    // for every case.
    const std::string path = tree_.Path(name);
    WriteFile(path, bytes);
    return path;
  }

  tests::TempTree tree_;
};

// Holds one file inside a folder, one file at the top and a folder entry, which has a trailing
// slash and no data.
const std::vector<EntrySpec> kThreeEntries = {
    {.name = "docs/readme.txt", .data = "read me"},
    {.name = "a.bin", .data = "0123456789"},
    {.name = "docs/sub/", .data = ""},
};

TEST_F(DirectoryTest, ReadsTheEntriesOfAnArchive) {
  TestOwner owner(File("a.zip", MakeZip(kThreeEntries).All()));
  owner.Read();
  // Slashes come back as backslashes, and the folder entry keeps its trailing one.
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"docs\\readme.txt", "a.bin", "docs\\sub\\"}));
  const TZipHeaderInfo& readme = *owner.directory.SortedView()->Entry(0);
  EXPECT_EQ(readme.Directory(), "docs\\");
  EXPECT_EQ(readme.FileName(), "readme.txt");
  // The stored name length counts the full path with its slash: "docs/readme.txt" is 15 bytes.
  EXPECT_EQ(readme.file_name_length, 15);
  EXPECT_EQ(readme.uncompressed_size, 7u);
  EXPECT_EQ(readme.crc32, testing::Crc32("read me"));
  // The first central record starts right after the local headers and data, so its offset is the
  // size of that part.
  EXPECT_EQ(readme.central_header_offset, MakeZip(kThreeEntries).locals.size());
  EXPECT_EQ(readme.FileComment(), nullptr);
  // A folder entry has an empty file name; its whole path is in Directory().
  const TZipHeaderInfo& folder = *owner.directory.SortedView()->Entry(2);
  EXPECT_EQ(folder.FileName(), "");
  EXPECT_EQ(owner.directory.DiskMode(), SingleFile);
  EXPECT_EQ(owner.directory.NumberOfDisks(), 1);
  EXPECT_FALSE(owner.directory.Rebuilt());
}

TEST_F(DirectoryTest, NamesAreCodePage437UnlessFlaggedUtf8AndDatesAreRepaired) {
  const std::vector<EntrySpec> entries = {
      {.name = "\x84/\x81.txt", .date_time = Stamp(2001, 13, 5, 25, 61, 62)},
      {.name = "\xE4\xB8\x96.txt", .flags = 0x0800},
  };
  TestOwner owner(File("names.zip", MakeZip(entries).All()));
  owner.Read();
  // Without flag 0x0800 the bytes are taken as code page 437, giving the characters shown. With
  // the flag set, the three bytes are read as one UTF-8 character.
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"ä\\ü.txt", "世.txt"}));
  // Each out-of-range field comes back as its highest valid value: month 13 becomes 12, hour 25
  // becomes 23 and minute 61 becomes 59. Second 62 becomes 58, the largest even second a DOS time
  // can hold.
  EXPECT_EQ(owner.directory.SortedView()->Entry(0)->date_time, Stamp(2001, 12, 5, 23, 59, 58));
}

// An end record is at least 22 bytes long and may be followed by a comment of up to 65,535 bytes.
// Its signature can therefore lie no more than 65,535 + 22 = 65,557 bytes from the end of the
// file.
TEST_F(DirectoryTest, EndRecordSearch) {
  const std::string zip = MakeZip(kThreeEntries).All();
  const std::string long_comment(65535, 'c');
  struct Case {
    std::string what;
    std::string bytes;
    int entries;  // -1: no end record
  };
  // A fake end record inside the comment claims no entries.
  const std::string fake = EndRecord({});
  const ZipParts with_fake = MakeZip(kThreeEntries, "abc" + fake + std::string(22, 'x'));
  const ZipParts fake_too_near = MakeZip(kThreeEntries, std::string(30, 'x') + fake.substr(0, 21));
  // Appending 65,535 bytes puts the real signature 22 + 65,535 = 65,557 bytes from the end, where
  // it is still found; one byte more puts it out of reach. An empty file reads as zero entries,
  // while one byte or 21 bytes are too short to hold a record. The search takes the signature
  // nearest the end, so the fake record 44 bytes from the end wins. A signature only 21 bytes from
  // the end cannot begin a full record and is passed over.
  const Case cases[] = {
      {"empty file", "", 0},
      {"one byte", "P", -1},
      {"21 bytes", zip.substr(zip.size() - 21), -1},
      {"longest comment", MakeZip(kThreeEntries, long_comment).All(), 3},
      {"signature 65558 bytes from the end", zip + std::string(65536, 'j'), -1},
      {"signature 65557 bytes from the end", zip + std::string(65535, 'j'), 3},
      {"signature in the comment", with_fake.All(), 0},
      {"signature in the comment's last 21 bytes", fake_too_near.All(), 3},
  };
  for (const Case& c : cases) {
    TestOwner owner(File("end.zip", c.bytes));
    // A negative count means no end record was found, and the default mode turns that into
    // EIncompleteZip.
    if (c.entries < 0) {
      EXPECT_THROW(owner.Read(), EIncompleteZip) << c.what;
    } else {
      owner.Read();
      EXPECT_EQ(owner.directory.EntryCount(), c.entries) << c.what;
    }
  }
}

TEST_F(DirectoryTest, AMissingEndRecordMeansWhatIncompleteZipModeSays) {
  const ZipParts zip = MakeZip(kThreeEntries);
  const std::string path = File("cut.zip", zip.locals);
  struct Case {
    TIncompleteZipMode mode;
    std::string message;  // empty: read
  };
  // The file holds only the local headers and data. izAssumeMulti and izAssumeNotAZip end the read
  // with their messages, while izAssumeBad scans the local headers instead.
  for (const Case& c : {Case{izAssumeMulti, "Incomplete Zip File"},
                        Case{izAssumeNotAZip, "Not a valid zip file!"}, Case{izAssumeBad, ""}}) {
    TestOwner owner(path);
    owner.incomplete_mode = c.mode;
    const std::string message = MessageOf<platform::Exception>([&] { owner.Read(); });
    EXPECT_EQ(owner.incomplete_events, 1);
    if (c.message.empty()) {
      EXPECT_EQ(owner.Names(),
                (std::vector<std::string>{"docs\\readme.txt", "a.bin", "docs\\sub\\"}));
      // After the scan, the end record's central offset is where the scan stopped: the end of the
      // local part.
      EXPECT_TRUE(owner.directory.Rebuilt());
      EXPECT_EQ(owner.directory.EndCentral().central_offset, zip.locals.size());
    } else {
      EXPECT_EQ(message, c.message) << int{c.mode};
      EXPECT_EQ(owner.clears, 0) << "nothing to clear";
    }
  }
  // The two refusing modes raise different types. The same owner can be read again after a failed
  // read, and each read asks InCompleteZip once more.
  TestOwner typed(path);
  EXPECT_THROW(typed.Read(), EIncompleteZip);
  typed.incomplete_mode = izAssumeNotAZip;
  EXPECT_THROW(typed.Read(), ENotAZipFile);
}

TEST_F(DirectoryTest, AFailedScanClearsTheDirectory) {
  // 30000 bytes without a local header: two message checks on the way.
  TestOwner owner(File("junk.bin", std::string(30000, 'j')));
  // The scan finds no local header in the junk, so the read fails with EBadZipFile, restores the
  // cursor once and clears the owner, leaving no name.
  owner.incomplete_mode = izAssumeBad;
  EXPECT_EQ(MessageOf<EBadZipFile>([&] { owner.Read(); }), "Not a valid zip file!");
  EXPECT_EQ(owner.messages, 2);
  EXPECT_EQ(owner.cursor_resets, 1);
  EXPECT_EQ(owner.clears, 1);
  EXPECT_EQ(owner.ZipName(), "");
}

TEST_F(DirectoryTest, UnreadableCentralRecordsFallBackToTheScan) {
  // The second central record is damaged: the scan finds the three local headers, and of the
  // central records only the first is read again, completing its entry.
  ZipParts damaged = MakeZip(kThreeEntries);
  // A central record has 46 bytes of fixed fields before its name. Overwriting the first byte
  // breaks the second record's signature.
  const std::size_t second = damaged.central.find("a.bin") - 46;
  damaged.central[second] = 'X';
  TestOwner owner(File("damaged.zip", damaged.All()));
  owner.Read();
  EXPECT_TRUE(owner.directory.Rebuilt());
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"docs\\readme.txt", "a.bin", "docs\\sub\\"}));
  const TSortedZip& entries = *owner.directory.Entries();
  EXPECT_EQ(entries.Entry(0)->version_made_by, 20) << "completed from its central record";
  EXPECT_EQ(entries.Entry(0)->external_attributes, 0x20u);
  EXPECT_EQ(entries.Entry(1)->version_made_by, 0) << "known from its local header only";
  EXPECT_EQ(entries.Entry(1)->external_attributes, 0u);

  // Two central records name the first local header: adding the second fails.
  ZipParts duplicate = MakeZip(kThreeEntries);
  // The local header offset sits 42 bytes into a central record. Zeroing it makes the second
  // record point at the first entry's local header.
  duplicate.central.replace(second + 42, 4, std::string(4, '\0'));
  TestOwner rescued(File("duplicate.zip", duplicate.All()));
  rescued.Read();
  EXPECT_TRUE(rescued.directory.Rebuilt());
  EXPECT_EQ(rescued.directory.EntryCount(), 3);
  EXPECT_EQ(rescued.directory.Entries()->Entry(1)->version_made_by, 0) << "its record went astray";
  EXPECT_EQ(rescued.directory.Entries()->Entry(2)->version_made_by, 20);
}

// A crafted archive whose entries share their bytes (each entry's data running over the next
// entry's header, or into the central directory) would unpack the same bytes again and again:
// the read ends with an error that names the entries. Archives laid out as usual, with their
// names and extra fields, pass.
TEST_F(DirectoryTest, OverlappingEntriesAreRefused) {
  // The compressed size sits 20 bytes into a central record.
  constexpr std::size_t kCompressedSize = 20;
  const std::vector<EntrySpec> entries = {{.name = "a.txt", .data = std::string(100, 'a')},
                                          {.name = "b.txt", .data = std::string(100, 'b')},
                                          {.name = "c.txt", .data = std::string(100, 'c')}};
  struct Case {
    const char* what;
    std::size_t entry;    // whose compressed size grows
    uint32_t compressed;  // to this
    std::string message;  // empty: the read succeeds
  };
  const ZipParts plain = MakeZip(entries);
  const uint32_t to_directory = static_cast<uint32_t>(plain.locals.size());
  // Entry 0 starts at offset 0, so a compressed size equal to the size of the local part reaches
  // the central directory and runs over both later headers. A size of 106 runs six bytes past the
  // 100 bytes of data that are actually there.
  const std::vector<Case> cases = {
      {"as written", 0, 100, ""},
      {"over the next header", 0, to_directory,
       "Entries a.txt and b.txt overlap (possible zip bomb)"},
      {"just into the next header", 1, 100 + 5 + 1,
       "Entries b.txt and c.txt overlap (possible zip bomb)"},
      {"into the central directory", 2, 100 + 5 + 1,
       "Entry c.txt and the central directory overlap (possible zip bomb)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipParts zip = plain;
    std::size_t record = 0;
    // The first record starts the central directory at offset 0. Each step finds the next
    // signature after the current one, so `record` ends on the record of entry c.entry.
    for (std::size_t i = 0; i < c.entry; ++i)
      record = zip.central.find("PK\x01\x02", record + 1);
    std::string size;
    testing::Put32(size, c.compressed);
    // Only the central record changes, so each local header still gives the sizes as written.
    zip.central.replace(record + kCompressedSize, 4, size);
    TestOwner owner(File("overlap.zip", zip.All()));
    if (c.message.empty()) {
      owner.Read();
      EXPECT_EQ(owner.directory.EntryCount(), 3);
    } else {
      EXPECT_EQ(MessageOf<EBadZipFile>([&] { owner.Read(); }), c.message);
      EXPECT_EQ(owner.clears, 1);
    }
  }
}

// The format counts up to 65,535 entries, one more than the entry list holds: the read ends in
// the error of a directory that cannot be read.
TEST_F(DirectoryTest, MoreEntriesThanTheListHolds) {
  // The names "0" to "65534" are all different, so the failure comes from the count alone. A
  // failed read leaves no entries behind.
  std::vector<EntrySpec> entries(65535);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].name = std::to_string(i);
  TestOwner owner(File("many.zip", MakeZip(entries).All()));
  EXPECT_EQ(MessageOf<EBadZipFile>([&] { owner.Read(); }), "Not a valid zip file!");
  EXPECT_EQ(owner.directory.EntryCount(), 0);
}

TEST_F(DirectoryTest, TheScanSkipsProgramStubsOfExeFilesOnly) {
  // A local header inside the stub, then an archive whose offsets count from its own start.
  const ZipParts decoy = MakeZip({{.name = "decoy.txt", .data = "no"}});
  std::string stub = decoy.locals + std::string(14000 - decoy.locals.size(), 's');
  // The fourth argument places the stub before the archive. Its offsets count from the archive's
  // own start, so they are wrong for the file and the read has to scan.
  const std::string bytes = MakeZip(kThreeEntries, "", stub, true).All();
  struct Case {
    std::string name;
    std::vector<std::string> names;
  };
  // The upper-case extension still counts as an exe file. Named .zip, the scan starts at 0 and
  // finds the decoy's header first.
  for (const Case& c : {Case{"setup.EXE", {"docs\\readme.txt", "a.bin", "docs\\sub\\"}},
                        Case{"setup.zip", {"decoy.txt"}}}) {
    TestOwner owner(File(c.name, bytes));
    owner.Read();
    EXPECT_EQ(owner.Names(), c.names) << c.name;
    EXPECT_TRUE(owner.directory.Rebuilt());
  }
}

TEST_F(DirectoryTest, TheScanTakesSignaturesFollowedByAPlausibleVersionOnly) {
  // "PK\3\4" followed by "PK" (a version with high byte 0x4B) is data; the real header begins
  // with the very bytes that were taken for a version.
  const ZipParts zip = MakeZip({{.name = "a.txt", .data = "a"}});
  // The false signature is at offset 2, and the real header follows it at 2 + 4 = 6.
  TestOwner owner(File("scan.zip", "xx" + std::string("PK\3\4", 4) + zip.locals));
  owner.incomplete_mode = izAssumeBad;
  owner.Read();
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(owner.directory.Entries()->Entry(0)->local_header_offset, 6u);
}

TEST_F(DirectoryTest, TheScanStepsOverDataDescriptors) {
  // Flag 0x0008 puts a data descriptor after the data of "one", and the scan has to pass it to
  // reach the header of "two".
  const std::vector<EntrySpec> entries = {{.name = "one", .data = "1", .flags = 0x0008},
                                          {.name = "two", .data = "22"}};
  TestOwner owner(File("dd.zip", MakeZip(entries).locals));
  owner.incomplete_mode = izAssumeBad;
  owner.Read();
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(DirectoryTest, ACentralDirectoryFileStandsInForAMissingEndRecord) {
  const ZipParts zip = MakeZip(kThreeEntries);
  EndSpec end;
  end.total_entries = 3;
  end.central_size = static_cast<uint32_t>(zip.central.size());
  end.central_offset = 12345;  // ignored: the directory starts the file
  // The central directory file is found beside set.zip and read in place of the missing end
  // record, so InCompleteZip is never asked.
  File("set.zfc", zip.central + EndRecord(end));
  TestOwner owner(File("set.zip", zip.locals));
  owner.Read();
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"docs\\readme.txt", "a.bin", "docs\\sub\\"}));
  EXPECT_EQ(owner.incomplete_events, 0);
  EXPECT_FALSE(owner.directory.Rebuilt());
}

// A set of two disks: the entries' data on the first, the central directory cut at `cut` bytes
// into it, the rest and the end record on the second.
std::vector<std::string> TwoDisks(
    const ZipParts& zip, std::size_t cut, const std::string& comment,
    const std::function<std::string(std::string, std::string)>& file) {
  // The end record counts disks from 0: it lies on disk 1 and sends the directory to disk 0, right
  // after the local part.
  EndSpec end;
  end.this_disk = 1;
  end.start_disk = 0;
  end.total_entries = 3;
  end.central_size = static_cast<uint32_t>(zip.central.size());
  end.central_offset = static_cast<uint32_t>(zip.locals.size());
  end.comment = comment;
  // The files are returned first disk first, which is the order TestOwner expects; the end record
  // is in the last file.
  return {file("set.z01", zip.locals + zip.central.substr(0, cut)),
          file("set.zip", zip.central.substr(cut) + EndRecord(end))};
}

TEST_F(DirectoryTest, ReadsACentralDirectorySpreadOverTwoDisks) {
  std::vector<EntrySpec> entries = kThreeEntries;
  entries[1].comment = "second entry";
  const ZipParts zip = MakeZip(entries);
  const auto file = [&](const std::string& name, const std::string& bytes) {
    return File(name, bytes);
  };
  const std::size_t second = zip.central.find("a.bin") - 46;
  struct Case {
    std::string what;
    std::size_t cut;
  };
  // The cut falls at the record boundary, 9 bytes into the fixed fields, or 2 bytes into the name
  // (46 + 2 = 48).
  for (const Case& c : {Case{"between records", second}, Case{"after a signature", second + 9},
                        Case{"in a name", second + 48}}) {
    TestOwner owner(TwoDisks(zip, c.cut, "set comment", file));
    // A record that is cut inside its name is not joined across the two disks, and the read fails.
    if (c.cut == second + 48) {
      EXPECT_THROW(owner.Read(), EBadZipFile) << c.what;
      continue;
    }
    owner.Read();
    // The end record on disk 2 sends the read to disk 1, a short record on to disk 2.
    EXPECT_EQ(owner.switches, (std::vector<int>{1, 2})) << c.what;
    EXPECT_EQ(owner.Names(),
              (std::vector<std::string>{"docs\\readme.txt", "a.bin", "docs\\sub\\"}));
    EXPECT_EQ(owner.directory.DiskMode(), SpannedFiles);
    EXPECT_EQ(owner.directory.NumberOfDisks(), 2);
    // The read ends on the last disk, which is 1 when counted from 0.
    EXPECT_EQ(owner.directory.CurrentDisk(), 1);
    EXPECT_STREQ(owner.directory.SortedView()->Entry(1)->FileComment(), "second entry");
    EXPECT_STREQ(owner.directory.EndCentral().Comment(), "set comment");
    EXPECT_FALSE(owner.directory.EndCentral().comment_changed);
  }
}

TEST_F(DirectoryTest, ACancelledDiskRequestEndsTheRead) {
  const ZipParts zip = MakeZip(kThreeEntries);
  const auto file = [&](const std::string& name, const std::string& bytes) {
    return File(name, bytes);
  };
  const std::vector<std::string> disks = TwoDisks(zip, 0, "", file);
  // With disk 1 unnamed, the request for disk 1 throws EUserCanceled, and Read lets the exception
  // through with its message.
  TestOwner owner(std::vector<std::string>{"", disks[1]});
  EXPECT_EQ(MessageOf<EUserCanceled>([&] { owner.Read(); }), "User canceled loading new disk.");
}

TEST_F(DirectoryTest, SortModes) {
  // The compressed and uncompressed sizes are 4/8 for c, 10/10 for b.txt, 1/4 for z/B.TXT and 2/9
  // for a/b.txt.
  const std::vector<EntrySpec> entries = {
      {.name = "c",
       .data = "cccc",
       .uncompressed_size = 8,
       .date_time = Stamp(2010, 1, 1, 0, 0, 0)},
      {.name = "b.txt", .data = std::string(10, 'b'), .date_time = Stamp(2010, 1, 1, 0, 0, 0)},
      {.name = "z/B.TXT",
       .data = "B",
       .uncompressed_size = 4,
       .date_time = Stamp(2012, 1, 1, 0, 0, 0)},
      {.name = "a/b.txt",
       .data = "bb",
       .uncompressed_size = 9,
       .date_time = Stamp(2011, 2, 30, 0, 0, 0)},
  };
  const ZipParts zip = MakeZip(entries);
  // Equal keys: file names b.txt, B.TXT, b.txt (reverse order), directories of c and b.txt
  // (reverse order), the dates of c and b.txt (entry order); a/b.txt's date is no date.
  struct Case {
    TZipSortMode mode;
    std::vector<std::string> names;
  };
  // Both size orders are largest first. ByRate orders by the ratio of compressed to uncompressed
  // size, from highest to lowest: 1 for b.txt, 0.5 for c, 0.25 for B.TXT and about 0.22 for
  // a/b.txt. File names compare without regard to case, and the entry with no date sorts last.
  const Case cases[] = {
      {ByName, {"a\\b.txt", "b.txt", "c", "z\\B.TXT"}},
      {ByFileName, {"a\\b.txt", "z\\B.TXT", "b.txt", "c"}},
      {ByDirectoryName, {"b.txt", "c", "a\\b.txt", "z\\B.TXT"}},
      {ByDate, {"z\\B.TXT", "c", "b.txt", "a\\b.txt"}},
      {ByCompressedSize, {"b.txt", "c", "a\\b.txt", "z\\B.TXT"}},
      {ByUnCompressedSize, {"b.txt", "a\\b.txt", "c", "z\\B.TXT"}},
      {ByRate, {"b.txt", "c", "z\\B.TXT", "a\\b.txt"}},
      {ByNone, {"c", "b.txt", "z\\B.TXT", "a\\b.txt"}},
  };
  TestOwner owner(File("sort.zip", zip.All()));
  for (const Case& c : cases) {
    // The mode set before a read decides the order of the view that the read builds.
    owner.directory.SetSortMode(c.mode);
    owner.Read();
    EXPECT_EQ(owner.Names(), c.names) << int{c.mode};
    EXPECT_EQ(owner.directory.SortedView()->SortMode(), c.mode);
  }
  // Sort rebuilds the view from the entries already read, without reading again.
  owner.directory.Sort(ByName);
  EXPECT_EQ(owner.Names(), cases[0].names) << "Sort alone rebuilds the view";
  EXPECT_EQ(owner.directory.Entries()->Entry(0)->FileName(), "c")
      << "the entries stay in disk order";
}

TEST_F(DirectoryTest, SignaturesOfTheProgramsOwn) {
  testing::RecordSignatures own{0x11223344, 0x55667788, 0x99AABBCC};
  const std::string path = File("own.zip", MakeZip(kThreeEntries, "", "", false, own).All());
  const std::string standard = File("standard.zip", MakeZip(kThreeEntries).All());
  // From here on only archives written with the program's own signatures are found.
  SetZipSignatures(own.central, own.local, own.end);
  TestOwner mine(path);
  mine.Read();
  EXPECT_EQ(mine.directory.EntryCount(), 3);
  TestOwner other(standard);
  // The standard signatures are no longer recognised, so no end record is found.
  EXPECT_THROW(other.Read(), EIncompleteZip);
  SetZipSignatures(0, 0, 0);
  TestOwner again(standard);
  again.Read();
  EXPECT_EQ(again.directory.EntryCount(), 3);
}

// The entries read, in the manifest's terms but with "\" between folders; each local header
// is checked on its disk.
std::vector<CorpusEntry> EntriesRead(const TestOwner& owner,
                                     const std::vector<std::string>& disks) {
  std::vector<CorpusEntry> read;
  // Entries are taken in disk order. ExpectSameEntries sorts them by name before comparing.
  const TSortedZip& entries = *owner.directory.Entries();
  for (int i = 0; i < entries.Count(); ++i) {
    const TZipHeaderInfo& e = *entries.Entry(i);
    const std::string name = e.Directory() + e.FileName();
    read.push_back({.name = name,
                    .method = e.compression_method,
                    .flags = e.flags,
                    .compressed_size = e.compressed_size,
                    .uncompressed_size = e.uncompressed_size,
                    .crc32 = e.crc32,
                    .disk = e.disk_number_start});
    // The zero-based start disk indexes `disks`, so for a single archive every entry must be on
    // disk 0.
    TLFNFileStream disk(disks.at(e.disk_number_start), 512, false, platform::fmOpenRead);
    disk.Seek(e.local_header_offset, platform::soFromBeginning);
    TZipHeaderInfo local;
    EXPECT_TRUE(local.ReadLocal(disk)) << name << " has no local header at its offset";
    EXPECT_EQ(local.Directory() + local.FileName(), name) << "local header of " << name;
  }
  return read;
}

// The entries read against the manifest's, in name order; a disk is compared where the
// manifest gives one.
void ExpectSameEntries(std::vector<CorpusEntry> read, std::vector<CorpusEntry> expected,
                       const std::string& archive) {
  // The manifest separates folders with "/", while the entries read use "\".
  for (CorpusEntry& x : expected)
    SlashesToBackslashes(x.name);
  // Sorting both lists by name makes the comparison independent of the order found on disk.
  const auto by_name = [](const CorpusEntry& a, const CorpusEntry& b) { return a.name < b.name; };
  std::sort(read.begin(), read.end(), by_name);
  std::sort(expected.begin(), expected.end(), by_name);
  ASSERT_EQ(read.size(), expected.size()) << archive;
  for (std::size_t i = 0; i < read.size(); ++i) {
    const CorpusEntry& r = read[i];
    const CorpusEntry& x = expected[i];
    EXPECT_EQ(r.name, x.name) << archive;
    EXPECT_EQ(r.method, x.method) << archive << ": " << x.name;
    EXPECT_EQ(r.flags, x.flags) << archive << ": " << x.name;
    EXPECT_EQ(r.compressed_size, x.compressed_size) << archive << ": " << x.name;
    EXPECT_EQ(r.uncompressed_size, x.uncompressed_size) << archive << ": " << x.name;
    EXPECT_EQ(r.crc32, x.crc32) << archive << ": " << x.name;
    // A negative disk means the manifest gives no disk for that entry.
    if (x.disk >= 0) {
      EXPECT_EQ(r.disk, x.disk) << archive << ": " << x.name;
    }
  }
}

TEST(CorpusDirectoryTest, EverySingleFileArchiveMatchesTheManifest) {
  REQUIRE_CORPUS();
  const auto manifest = CorpusArchives();
  ASSERT_GT(manifest.size(), 40u) << "YESARIA_CORPUS must name the shared corpus";
  // Behind a stub of 1024 bytes with offsets counted from the archive's start, and named .exe,
  // the local headers lie inside the 14000 bytes that the scan skips.
  const std::string unreadable = "sfx-prefix1024-unadjusted.exe";
  for (const auto& [archive, expected] : manifest) {
    // Sets, whose manifest names join their files with " + ", are read by SpannedSets.
    if (archive.find(" + ") != std::string::npos || archive == unreadable) continue;
    const std::string path = CorpusZipFolder() + "/" + archive;
    TestOwner owner(path);
    owner.Read();
    ExpectSameEntries(EntriesRead(owner, {path}), expected, archive);
    // Only the archive behind a 43-byte prefix with unadjusted offsets needs the scan.
    EXPECT_EQ(owner.directory.Rebuilt(), archive == "prefix43-unadjusted.zip") << archive;
  }
  TestOwner owner(CorpusZipFolder() + "/" + unreadable);
  // Because the scan finds no header, the read fails and clears the owner once.
  EXPECT_THROW(owner.Read(), EBadZipFile);
  EXPECT_EQ(owner.clears, 1);
}

TEST_F(DirectoryTest, StubsWithUnadjustedOffsetsAreFoundByTheScan) {
  REQUIRE_CORPUS();
  // The same bytes as a .zip: the scan starts at 0 and finds the entries behind the stub.
  std::ifstream in(CorpusZipFolder() + "/sfx-prefix1024-unadjusted.exe", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  TestOwner owner(File("renamed.zip", bytes));
  owner.Read();
  EXPECT_TRUE(owner.directory.Rebuilt());
  EXPECT_EQ(owner.Names(), (std::vector<std::string>{"file0", "build.sh"}));
  const TZipHeaderInfo& first = *owner.directory.Entries()->Entry(0);
  // The offset counts from the start of the file, stub included.
  EXPECT_EQ(first.local_header_offset, 1024u);
  EXPECT_EQ(first.version_made_by, 0) << "only the local header is known";

  // With adjusted offsets the central directory is read directly, and the entries lie behind the
  // 16,384-byte stub.
  TestOwner adjusted(CorpusZipFolder() + "/sfx-stub16k-adjusted.exe");
  adjusted.Read();
  EXPECT_FALSE(adjusted.directory.Rebuilt());
  EXPECT_EQ(adjusted.directory.Entries()->Entry(0)->local_header_offset, 16384u);
  EXPECT_EQ(adjusted.directory.Entries()->Entry(0)->external_attributes, 0x81A40000u);
}

TEST(CorpusDirectoryTest, SpannedSets) {
  REQUIRE_CORPUS();
  const auto manifest = CorpusArchives();
  for (const std::string base : {"split-infozip", "split-winzip"}) {
    const std::vector<std::string> disks = {CorpusZipFolder() + "/" + base + ".z01",
                                            CorpusZipFolder() + "/" + base + ".zip"};
    TestOwner owner(disks);
    owner.Read();
    EXPECT_EQ(owner.directory.DiskMode(), SpannedFiles) << base;
    EXPECT_EQ(owner.directory.NumberOfDisks(), 2) << base;
    // The read starts on the last disk and finds its whole directory there, so it never asks for
    // disk 1.
    EXPECT_TRUE(owner.switches.empty()) << "the directory lies on the last disk";
    // The manifest names a set by its files joined with " + ".
    ExpectSameEntries(EntriesRead(owner, disks), manifest.at(base + ".z01 + " + base + ".zip"),
                      base);
  }
}

TEST_F(DirectoryTest, JoinedPiecesOfACutArchive) {
  REQUIRE_CORPUS();
  std::string joined;
  // The six pieces, .001 to .006, are joined in order into one archive.
  for (int part = 1; part <= 6; ++part) {
    std::ifstream in(CorpusZipFolder() + "/split-bytes.00" + std::to_string(part),
                     std::ios::binary);
    joined.append(std::istreambuf_iterator<char>(in), {});
  }
  const std::string path = File("joined.zip", joined);
  TestOwner owner(path);
  owner.Read();
  const auto manifest = CorpusArchives();
  // The manifest key for this set begins with its first piece.
  const auto set = std::find_if(manifest.begin(), manifest.end(), [](const auto& archive) {
    return archive.first.rfind("split-bytes.001", 0) == 0;
  });
  ASSERT_NE(set, manifest.end());
  ExpectSameEntries(EntriesRead(owner, {path}), set->second, "split-bytes");
}

TEST(CorpusDirectoryTest, Comments) {
  REQUIRE_CORPUS();
  struct Case {
    std::string archive;
    std::string comment;
  };
  for (const Case& c : {Case{"implode-bmp750k.zip", "Test implode file."},
                        Case{"trailing-junk.zip", "This is a zipfile comment."},
                        Case{"comment-truncated.zip", ""}}) {
    TestOwner owner(CorpusZipFolder() + "/" + c.archive);
    owner.Read();
    // Reading the directory leaves the archive comment unloaded; LoadComment reads it from the
    // stream.
    EXPECT_EQ(owner.directory.EndCentral().Comment(), nullptr) << "loaded only when asked";
    owner.directory.EndCentral().LoadComment(owner.ArchiveStream());
    // For the truncated comment both the text and the length come back empty.
    EXPECT_EQ(TextToString(owner.directory.EndCentral().Comment()), c.comment) << c.archive;
    EXPECT_EQ(owner.directory.EndCentral().comment_length, c.comment.size()) << c.archive;
  }
  TestOwner owner(CorpusZipFolder() + "/comment-4097.zip");
  owner.Read();
  owner.directory.EndCentral().LoadComment(owner.ArchiveStream());
  // A comment longer than 4096 bytes is loaded whole.
  EXPECT_EQ(std::strlen(owner.directory.EndCentral().Comment()), 4097u);

  TestOwner entry(CorpusZipFolder() + "/entry-comment.zip");
  entry.Read();
  TZipHeaderInfo& test = *entry.directory.Entries()->Entry(0);
  EXPECT_TRUE(test.HasComment());
  // An entry's comment is also loaded on request, from the archive stream.
  EXPECT_TRUE(LoadFileComment(entry.ArchiveStream(), test));
  EXPECT_STREQ(test.FileComment(), "This is a comment on test.txt");
}

}  // namespace
}  // namespace archive

// Extraction of every archive of the corpus: each entry's file with its size and CRC-32 as the
// manifest gives them, passwords right and wrong, stubs, spanned sets, refused methods.
#include <gtest/gtest.h>

#include <map>

#include "archive/errors.h"
#include "archive/vcl_unzip.h"
#include "tests/archive/corpus_manifest.h"
#include "tests/archive/unzip_fixture.h"
#include "tests/corpus.h"

namespace archive::testing {
namespace {

// ZIP method numbers 0 to 6 and 8 (stored, shrunk, reduced, imploded, deflated) count as
// supported; a manifest entry with any other method is expected to be refused, leaving no file and
// the message "Unknown Compression Method".
bool Supported(int method) {
  return method <= 6 || method == 8;
}

// Runs on the shared corpus and its manifest; ExtractAndCheck compares what one extraction wrote
// against every manifest row of that archive.
class CorpusExtractionTest : public UnzipTest {
 protected:
  void SetUp() override {
    REQUIRE_CORPUS();
    UnzipTest::SetUp();
  }

  // Extracts every entry of `archive` (a DOS path) into a fresh folder and checks each entry
  // the manifest lists for `manifest_name`.
  void ExtractAndCheck(const std::string& archive, const std::string& manifest_name,
                       const TVCLUnZip::TGetNextDisk& next_disk = nullptr) {
    SCOPED_TRACE(manifest_name);
    std::vector<CorpusEntry> expected;
    std::string password;
    // The manifest has one row per entry; the password kept is the one from the last encrypted
    // row, and it stays empty for an archive without encryption.
    for (const CorpusEntry& e : CorpusEntries()) {
      if (e.archive != manifest_name) continue;
      expected.push_back(e);
      if (!e.password.empty()) password = e.password;
    }
    // An archive name the manifest does not know would otherwise pass with nothing checked.
    ASSERT_FALSE(expected.empty());
    // runs_ grows with each call, so archives extracted in one test never meet each other's files
    // or the overwrite decision.
    const fs::path out = folder_ / ("out-" + std::to_string(++runs_));

    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    // Every bad-password request gets the manifest's password, so encrypted entries extract
    // without a dialog.
    unzip.OnBadPassword = [&](TVCLUnZip&, int, std::string& new_password) {
      new_password = password;
    };
    // Without a handler of its own, the component keeps its built-in disk handler.
    if (next_disk) unzip.OnGetNextDisk = next_disk;
    unzip.SetZipName(archive);
    unzip.SetDestDir(Dos(out));
    unzip.RecreateDirs = true;
    unzip.DoAll = true;
    // Only messages shown during this run are counted below.
    const std::size_t messages = ui_.messages.size();
    const int count = unzip.ExtractSelected();

    int refused = 0;
    for (const CorpusEntry& e : expected) {
      SCOPED_TRACE(e.name);
      const fs::path path = out / e.name;
      // Stored folder entries end in "/" and must exist as folders.
      if (e.name.ends_with("/")) {
        EXPECT_TRUE(fs::is_directory(path));
      } else if (!Supported(e.method)) {
        ++refused;
        EXPECT_FALSE(fs::exists(path));
      } else if (e.name.find("../") != std::string::npos || e.name.find("..\\") == 0) {
        EXPECT_FALSE(fs::exists(path));
      } else {
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), e.uncompressed_size);
        EXPECT_EQ(FileCrc(path), e.crc32);
      }
    }
    // Each refused entry raises exactly one OnBadCRC and one message, so any other CRC failure or
    // message breaks these counts.
    EXPECT_EQ(events.bad_crcs.size(), static_cast<std::size_t>(refused));
    EXPECT_EQ(ui_.messages.size() - messages, static_cast<std::size_t>(refused));
    for (std::size_t i = messages; i < ui_.messages.size(); ++i)
      EXPECT_EQ(ui_.messages[i].text, "Unknown Compression Method");
    // Each manifest entry is completed, refused or skipped: 10 entries with 1 refused and 1
    // skipped must leave a count of 8.
    EXPECT_EQ(count, events.completed);
    EXPECT_EQ(count + refused + static_cast<int>(events.skipped.size()),
              static_cast<int>(expected.size()));
    // Nothing is left under a temporary name.
    for (const std::string& name : Tree(out))
      EXPECT_EQ(name.find(".extracting-"), std::string::npos) << name;
  }

  // Counts the ExtractAndCheck calls within one test, to name their output folders.
  int runs_ = 0;
};

TEST_F(CorpusExtractionTest, EverySingleFileArchive) {
  std::set<std::string> archives;
  for (const CorpusEntry& e : CorpusEntries())
    archives.insert(e.archive);
  // More than 40 archive names means the full corpus was found, not an empty or partial manifest.
  ASSERT_GT(archives.size(), 40u) << "YESARIA_CORPUS must name the shared corpus";
  for (const std::string& archive : archives) {
    // Sets and the stub whose offsets lie inside the 14000 bytes skipped for .exe files are
    // read below.
    if (archive.find(" + ") != std::string::npos || archive == "sfx-prefix1024-unadjusted.exe") {
      continue;
    }
    ExtractAndCheck(Dos(CorpusZipFolder() + "/" + archive), archive);
  }
}

// The destination lies two folders down, so an entry that climbed out of it would still land
// inside folder_ and show in the tree.
TEST_F(CorpusExtractionTest, PathTraversalIsSkipped) {
  TVCLUnZip unzip;
  Events events;
  events.Watch(unzip);
  unzip.SetZipName(Dos(CorpusZipFolder() + "/evil-dotdot-backslash.zip"));
  const fs::path out = folder_ / "a" / "b" / "out";
  unzip.SetDestDir(Dos(out));
  unzip.RecreateDirs = true;
  unzip.DoAll = true;
  // Only the good entry is written; the other is reported once as leading outside.
  EXPECT_EQ(unzip.ExtractSelected(), 1);
  ASSERT_EQ(events.skipped.size(), 1u);
  EXPECT_EQ(events.skipped[0].reason, SkipLeadsOutside);
  EXPECT_EQ(Tree(folder_), (std::set<std::string>{"a/", "a/b/", "a/b/out/", "a/b/out/good.txt"}));
}

TEST_F(CorpusExtractionTest, StubWithUnadjustedOffsets) {
  // Named .exe, its local headers lie inside the program stub that the scan skips.
  TVCLUnZip unzip;
  unzip.SetZipName(Dos(CorpusZipFolder() + "/sfx-prefix1024-unadjusted.exe"));
  unzip.SetDestDir(Dos(folder_ / "out"));
  unzip.DoAll = true;
  // The local headers are never found, so the read throws instead of extracting.
  EXPECT_THROW(unzip.ExtractSelected(), EBadZipFile);
  EXPECT_EQ(unzip.ZipName(), "") << "a bad archive clears the directory";
  // The same bytes as a .zip are scanned from the start, and the entries found there.
  const fs::path copy = folder_ / "stub.zip";
  // Under a .zip name, the same bytes are scanned from offset zero and extract as the manifest
  // says.
  fs::copy_file(CorpusZipFolder() + "/sfx-prefix1024-unadjusted.exe", copy);
  ExtractAndCheck(Dos(copy), "sfx-prefix1024-unadjusted.exe");
}

TEST_F(CorpusExtractionTest, SpannedSetWithTheBuiltInNaming) {
  // The parts named as the built-in handler asks for them: set.001 for the first disk.
  fs::copy_file(CorpusZipFolder() + "/split-infozip.z01", folder_ / "set.001");
  fs::copy_file(CorpusZipFolder() + "/split-infozip.zip", folder_ / "set.zip");
  ExtractAndCheck(Dos(folder_ / "set.zip"), "split-infozip.z01 + split-infozip.zip");
}

TEST_F(CorpusExtractionTest, SpannedSetWithAHandlerOfItsOwn) {
  // Other tools name the first part base.z01; the last disk is the archive itself.
  std::vector<int> asked;
  const std::string base = Dos(CorpusZipFolder() + "/split-winzip");
  ExtractAndCheck(base + ".zip", "split-winzip.z01 + split-winzip.zip",
                  [&](TVCLUnZip&, int disk, std::string& fname) {
                    asked.push_back(disk);
                    fname = disk == 1 ? base + ".z01" : base + ".zip";
                  });
  EXPECT_FALSE(asked.empty());
  // The first disk wanted is disk 1, the first part.
  EXPECT_EQ(asked.front(), 1);
}

// Drive A: is a removable drive on a folder of the test; when the built-in handler asks for a
// disk, the "user" puts that disk's file there under the archive's name.
class DiskChanger : public platform::UserInterface {
 public:
  // drive_ is the folder that stands for drive A:.
  explicit DiskChanger(fs::path drive) : drive_(std::move(drive)) {}

  // Messages are ignored; only questions matter here.
  void ShowMessage(const std::string&, const std::string&, platform::MessageIcon) override {}
  // Answers each disk request by copying the wanted part over set.zip on the drive. A text
  // containing " 1 ", as in "Please insert disk 1 of ...", gets the .z01 part; any other text gets
  // the .zip part. Once more than give_up_after questions have come, it answers Cancel and copies
  // nothing.
  platform::MessageResult Ask(const std::string& text, const std::string& caption,
                              platform::MessageIcon, platform::MessageButtons buttons) override {
    asked.push_back(text);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(buttons, platform::MessageButtons::OkCancel);
    if (asked.size() > give_up_after) return platform::MessageResult::Cancel;
    const std::string part = text.find(" 1 ") != std::string::npos ? "z01" : "zip";
    fs::copy_file(CorpusZipFolder() + "/split-infozip." + part, drive_ / "set.zip",
                  fs::copy_options::overwrite_existing);
    return platform::MessageResult::Ok;
  }

  // Every question text, in order.
  std::vector<std::string> asked;
  // How many questions are answered Ok before the next one gets Cancel.
  std::size_t give_up_after = 100;

 private:
  fs::path drive_;
};

TEST_F(CorpusExtractionTest, RemovableDisksAreAskedFor) {
  const fs::path drive = folder_ / "floppy";
  fs::create_directories(drive);
  // The variable is restored at the end, so other tests see it as it was.
  const char* saved = std::getenv("YESARIA_DRIVES");
  const std::string saved_drives = saved ? saved : "";
  // Drive C: maps to the host root and A: to the floppy folder, flagged removable.
  setenv("YESARIA_DRIVES", ("C=/;A=" + drive.string() + ":removable").c_str(), 1);
  // The drive first holds the last disk, which is the file the archive name points at.
  fs::copy_file(CorpusZipFolder() + "/split-infozip.zip", drive / "set.zip");
  DiskChanger user(drive);
  platform::ScopedUi scope(user);
  for (bool check_labels : {false, true}) {
    SCOPED_TRACE(check_labels ? "labels checked" : "labels not checked");
    user.asked.clear();
    // With labels checked, the third question gets Cancel: two Ok answers, then the run gives up.
    user.give_up_after = check_labels ? 2 : 100;
    // The first pass left another part on the drive, so the last disk is put back before each
    // pass.
    fs::copy_file(CorpusZipFolder() + "/split-infozip.zip", drive / "set.zip",
                  fs::copy_options::overwrite_existing);
    TVCLUnZip unzip;
    unzip.SetCheckDiskLabels(check_labels);
    unzip.SetZipName("A:\\set.zip");
    const fs::path out = folder_ / ("out-" + std::to_string(++runs_));
    unzip.SetDestDir(Dos(out));
    unzip.RecreateDirs = true;
    unzip.DoAll = true;
    if (check_labels) {
      // The floppy has no label ending in "001": the disk is asked for again, until the user
      // gives up.
      EXPECT_THROW(unzip.ExtractSelected(), EUserCanceled);
      EXPECT_EQ(user.asked.size(), 3u);
    } else {
      // Five entries come from the two disks; the component asked for disk 1 and then disk 2.
      EXPECT_EQ(unzip.ExtractSelected(), 5);
      EXPECT_EQ(unzip.DiskMode(), RemovableDisks);
      EXPECT_EQ(user.asked,
                (std::vector<std::string>{"Please insert disk 1 of the multi-disk set.",
                                          "Please insert disk 2 of the multi-disk set."}));
      EXPECT_EQ(FileCrc(out / "jpg" / "test.jpg"), 0x088814e3u);
    }
  }
  // Restores the variable, or removes it when it was not set before.
  if (saved) {
    setenv("YESARIA_DRIVES", saved_drives.c_str(), 1);
  } else {
    unsetenv("YESARIA_DRIVES");
  }
}

TEST_F(CorpusExtractionTest, SpannedSetWithAMissingPartIsCancelled) {
  // Only the last part is present, so no first disk is found and the run ends with the cancel
  // exception.
  fs::copy_file(CorpusZipFolder() + "/split-infozip.zip", folder_ / "set.zip");
  TVCLUnZip unzip;
  unzip.SetZipName(Dos(folder_ / "set.zip"));
  unzip.SetDestDir(Dos(folder_ / "out"));
  unzip.DoAll = true;
  try {
    unzip.ExtractSelected();
    FAIL() << "the first disk cannot be found";
  } catch (const EUserCanceled& e) {
    EXPECT_EQ(e.Message(), "User canceled loading new disk.");
  }
}

TEST_F(CorpusExtractionTest, JoinedPiecesOfACutArchive) {
  std::string joined;
  // The six pieces, joined in order, form one whole archive that reads as a single file.
  for (int part = 1; part <= 6; ++part)
    joined += ReadHostFile(CorpusZipFolder() + "/split-bytes.00" + std::to_string(part));
  // The manifest rows name all six pieces, joined by " + ".
  const std::string manifest_name =
      "split-bytes.001 + split-bytes.002 + split-bytes.003 + split-bytes.004 + "
      "split-bytes.005 + split-bytes.006";
  ExtractAndCheck(Dos(File("joined.zip", joined)), manifest_name);
}

TEST_F(CorpusExtractionTest, WrongPasswordsSkipEveryEncryptedEntry) {
  struct Case {
    std::string archive;
    bool handler;  // a handler that offers one wrong password, then gives up
  };
  // The first case has no handler; in the others, the handler offers "wrong" once and afterwards
  // leaves the password unchanged.
  for (const Case& c :
       {Case{"zipcrypto-stored.zip", false}, Case{"zipcrypto-stored.zip", true},
        Case{"zipcrypto-deflate.zip", true}, Case{"zipcrypto-deflate-dd.zip", true}}) {
    SCOPED_TRACE(c.archive + (c.handler ? " with a handler" : ""));
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    int asked = 0;
    if (c.handler) {
      unzip.OnBadPassword = [&](TVCLUnZip&, int, std::string& password) {
        // Only the first request gets a password; later ones leave it as it was, which ends the
        // retries.
        if (++asked == 1) password = "wrong";
      };
    }
    const fs::path out = folder_ / ("out-" + std::to_string(++runs_));
    unzip.SetZipName(Dos(CorpusZipFolder() + "/" + c.archive));
    unzip.SetDestDir(Dos(out));
    unzip.RecreateDirs = true;
    unzip.FilesList = {"*"};
    unzip.ExtractSelected();
    ASSERT_FALSE(events.skipped.empty());
    // Each skip is for a bad password and names the entry by its stored path, not by its
    // destination.
    for (const Events::Skipped& s : events.skipped) {
      EXPECT_EQ(s.reason, SkipBadPassword);
      const TZipHeaderInfo& entry = unzip.Entry(s.index);
      EXPECT_EQ(s.fname, entry.Directory() + entry.FileName()) << "the stored path";
    }
    // No entry reached its end.
    EXPECT_TRUE(events.ended.empty());
    // Only folders may remain; a partly written file would show here.
    for (const std::string& name : Tree(out))
      EXPECT_TRUE(name.ends_with("/")) << name << " was left behind";
  }
}

}  // namespace
}  // namespace archive::testing

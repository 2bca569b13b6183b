// The extraction driver on small archives written for each case: properties and dialogs,
// queries, failed directory reads, selection, destination folders, the overwrite decision,
// stored paths that lead outside, failed entries that leave their target alone, dates and
// attributes, password retries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>

#include "archive/decode/zip_crypto.h"
#include "archive/errors.h"
#include "archive/vcl_unzip.h"
#include "platform/date_time.h"
#include "tests/archive/corpus_manifest.h"
#include "tests/archive/exception_message.h"
#include "tests/archive/raw_zip.h"
#include "tests/archive/unzip_fixture.h"
#include "tests/archive/zip_writer.h"
#include "tests/corpus.h"

namespace archive::testing {
namespace {

// The DOS date-time given to the existing file in the "equal" overwrite case, and to each entry in
// the attributes test.
const uint32_t kEntryDate = Stamp(2020, 6, 15, 12, 30, 0);

// Offsets of fields in the records that MakeZip writes.
constexpr std::size_t kCentralMethod = 10;
// Both offsets are the ZIP format's compression-method fields: byte 10 of a central directory
// header and byte 8 of a local header.
constexpr std::size_t kLocalMethod = 8;

// unzip_ and events_ persist across the steps of one test, while tests that need a clean component
// for each case build their own.
class ExtractionTest : public UnzipTest {
 protected:
  void SetUp() override {
    UnzipTest::SetUp();
    out_ = folder_ / "out";
  }

  // Writes an archive of `entries` (to a new file each time) and points the component at it,
  // extracting into "out". Returns the archive's DOS path.
  std::string UseArchive(const std::vector<EntrySpec>& entries) {
    // MakeZip builds the local headers, the central directory and the end record; All() joins them
    // into one file.
    return UseBytes(MakeZip(entries).All());
  }
  std::string UseBytes(const std::string& bytes) {
    // The counter gives every archive a new file name, so each call points the component at a
    // different archive.
    const std::string zip = Dos(File("test" + std::to_string(++archives_) + ".zip", bytes));
    unzip_.SetZipName(zip);
    unzip_.SetDestDir(Dos(out_));
    return zip;
  }

  // The file `name` of "out" (or none).
  std::optional<std::string> Extracted(const std::string& name) const {
    // Returns nullopt both for a missing path and for a folder.
    if (!fs::is_regular_file(out_ / name)) return std::nullopt;
    return ReadHostFile(out_ / name);
  }

  fs::path out_;
  int archives_ = 0;
  TVCLUnZip unzip_;
  Events events_;
};

TEST_F(ExtractionTest, DefaultsAndSetters) {
  // SetThisVersion is accepted and ignored: the version stays 221.
  EXPECT_EQ(unzip_.ThisVersion(), 221);
  unzip_.SetThisVersion(5);
  EXPECT_EQ(unzip_.ThisVersion(), 221);
  EXPECT_EQ(unzip_.BufferSize(), 131072);
  EXPECT_TRUE(unzip_.CheckDiskLabels());
  EXPECT_EQ(unzip_.SortMode(), ByNone);
  EXPECT_EQ(unzip_.OverwriteMode, Prompt);
  EXPECT_EQ(unzip_.IncompleteZipMode, izAssumeMulti);
  EXPECT_TRUE(unzip_.RetainAttributes && unzip_.DoProcessMessages);
  EXPECT_FALSE(unzip_.RecreateDirs || unzip_.DoAll || unzip_.KeepZipOpen ||
               unzip_.ReplaceReadOnly || unzip_.FlushFilesOnClose);
  EXPECT_TRUE(static_cast<bool>(unzip_.OnGetNextDisk)) << "the built-in handler";
  EXPECT_EQ(unzip_.EntryCount(), 0);

  // A trailing backslash is dropped from DestDir, while RootDir gains one; an empty RootDir stays
  // empty.
  unzip_.SetDestDir("C:\\tmp\\");
  EXPECT_EQ(unzip_.DestDir(), "C:\\tmp");
  unzip_.SetRootDir("data");
  EXPECT_EQ(unzip_.RootDir(), "data\\");
  unzip_.SetRootDir("");
  EXPECT_EQ(unzip_.RootDir(), "");
}

// A "?" in the value opens a file dialog; ui_.chosen_paths answers the dialogs in order, with
// nullopt meaning cancel.
TEST_F(ExtractionTest, QuestionMarksOpenDialogs) {
  ui_.chosen_paths = {std::nullopt, Dos(folder_ / "chosen.zip")};
  try {
    // The first dialog is cancelled, so setting the name throws.
    unzip_.SetZipName("C:\\no such folder\\?");
    FAIL();
  } catch (const EUserCanceled& e) {
    EXPECT_EQ(e.Message(), "User canceled setting zip file name.");
  }
  unzip_.SetZipName(Dos(folder_) + "\\?");
  EXPECT_EQ(unzip_.ZipName(), Dos(folder_ / "chosen.zip"));
  ASSERT_EQ(ui_.dialogs.size(), 2u);
  EXPECT_EQ(ui_.dialogs[0].title, "Open a Zip File");
  EXPECT_EQ(ui_.dialogs[0].filter,
            "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files "
            "(*.*)|*.*");
  EXPECT_EQ(ui_.dialogs[0].folder, "C:\\") << "the value's folder does not exist";
  EXPECT_EQ(ui_.dialogs[1].folder, Dos(folder_) + "\\");

  unzip_.SetDestDir(Dos(folder_));
  // The first folder dialog is cancelled; the second returns a folder with a trailing backslash,
  // which SetDestDir drops.
  ui_.chosen_paths = {std::nullopt, Dos(folder_ / "picked") + "\\"};
  try {
    unzip_.SetDestDir("?");
    FAIL();
  } catch (const EUserCanceled& e) {
    EXPECT_EQ(e.Message(), "User canceled Set Desination Directory");
  }
  EXPECT_EQ(unzip_.DestDir(), Dos(folder_));
  unzip_.SetDestDir("?");
  EXPECT_EQ(unzip_.DestDir(), Dos(folder_ / "picked"));
  EXPECT_EQ(ui_.dialogs.back().folder, Dos(folder_)) << "starts at the current DestDir";
}

// Index queries go through the sorted view of the directory, which is rebuilt only when the
// directory is read again.
TEST_F(ExtractionTest, QueriesAddressTheSortedView) {
  const std::string zip =
      UseArchive({{.name = "dir/a.txt", .data = "a", .date_time = Stamp(2021, 1, 2, 3, 4, 6)},
                  {.name = "b.txt", .data = "bb", .date_time = Stamp(2021, 2, 31, 0, 0, 0)}});
  unzip_.ReadDirectory();
  ASSERT_EQ(unzip_.EntryCount(), 2);
  // EntryName gives the file name without its stored folder.
  EXPECT_EQ(unzip_.EntryName(0), "a.txt");
  EXPECT_EQ(unzip_.EntryDateTime(0), *platform::DosDateTimeToDateTime(Stamp(2021, 1, 2, 3, 4, 6)));
  // 31 February does not convert: the current date-time instead.
  const double now = platform::FileTimeToDateTime(std::time(nullptr));
  // Within one hour of now, which allows for the time the run itself takes.
  EXPECT_LT(std::fabs(unzip_.EntryDateTime(1) - now), 1.0 / 24);

  unzip_.SetSortMode(ByName);
  EXPECT_EQ(unzip_.EntryName(0), "a.txt") << "applied at the next directory read";
  // Pointing at another name and back drops the old directory, so the next read applies ByName.
  unzip_.SetZipName(zip + "x");
  unzip_.SetZipName(zip);
  unzip_.ReadDirectory();
  // "b.txt" now comes before the entry stored as "dir/a.txt", so the order does not follow the
  // bare file name "a.txt".
  EXPECT_EQ(unzip_.EntryName(0), "b.txt");

  // With two entries, both -1 and 2 lie outside 0..1.
  for (int index : {-1, 2}) {
    try {
      unzip_.EntryName(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "Index " + std::to_string(index) + " is out of range");
    }
  }
  // The same name in other letters keeps the directory.
  std::string upper = unzip_.ZipName();
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  unzip_.SetZipName(upper);
  EXPECT_EQ(unzip_.EntryCount(), 2);
}

TEST_F(ExtractionTest, DirectoryIsReadAgainWhenTheArchiveChanges) {
  const std::string zip = UseArchive({{.name = "a.txt", .data = "a"}});
  unzip_.ReadDirectory();
  EXPECT_EQ(unzip_.EntryCount(), 1);
  // Rewrites the same file with one more entry; only its contents and time change, not its name.
  File("test1.zip", MakeZip({{.name = "a.txt", .data = "a"}, {.name = "b.txt"}}).All());
  // The first timespec leaves the access time alone; the second moves the modification time 10
  // seconds ahead, so the change is seen even within the same second.
  const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "test1.zip").c_str(), later, 0), 0);
  unzip_.ReadDirectory();
  EXPECT_EQ(unzip_.EntryCount(), 2);
  EXPECT_EQ(unzip_.ZipName(), zip);
}

TEST_F(ExtractionTest, Comments) {
  // The second half of the test reads a corpus archive.
  REQUIRE_CORPUS();
  UseBytes(MakeZip({{.name = "a.txt", .data = "a", .comment = "about a"}, {.name = "b.txt"}},
                   "the archive")
               .All());
  unzip_.ReadDirectory();
  EXPECT_EQ(unzip_.ZipComment(), "the archive");
  EXPECT_EQ(unzip_.FileComment(0), "about a");
  EXPECT_EQ(unzip_.FileComment(1), "");
  // The comment read by FileComment stays in the entry's header info.
  EXPECT_STREQ(unzip_.Entry(0).FileComment(), "about a") << "kept once read";

  TVCLUnZip corpus;
  corpus.SetZipName(Dos(CorpusZipFolder() + "/implode-bmp750k.zip"));
  // No ReadDirectory call comes first: asking for the comment reads the directory.
  EXPECT_EQ(corpus.ZipComment(), "Test implode file.") << "reads the directory when needed";
}

TEST_F(ExtractionTest, FailedDirectoryReads) {
  const ZipParts zip = MakeZip({{.name = "a.txt", .data = "aaaa"}, {.name = "b.txt", .data = "b"}});
  // Without its end record the archive counts as one disk of a set.
  const std::string name = UseBytes(zip.locals + zip.central);
  unzip_.ReadDirectory();
  EXPECT_EQ(unzip_.EntryCount(), 0);
  EXPECT_EQ(unzip_.ZipName(), name);
  try {
    // Extraction, unlike the read, throws for the incomplete archive.
    unzip_.ExtractSelected();
    FAIL();
  } catch (const EIncompleteZip& e) {
    EXPECT_EQ(e.Message(), "Incomplete Zip File");
  }
  // A handler decides what the missing end record means; one that leaves the mode as it was is
  // not asked again.
  int asked = 0;
  // A handler that leaves the mode at izAssumeMulti is called once, and the read still throws.
  unzip_.OnInCompleteZip = [&](TVCLUnZip&, TIncompleteZipMode&) { ++asked; };
  EXPECT_EQ(MessageOf<EIncompleteZip>([&] { unzip_.ReadDirectory(); }), "Incomplete Zip File");
  EXPECT_EQ(asked, 1);
  // Switching the mode to izAssumeBad makes the read scan the local headers instead.
  unzip_.OnInCompleteZip = [&](TVCLUnZip&, TIncompleteZipMode& mode) {
    ++asked;
    mode = izAssumeBad;
  };
  unzip_.ReadDirectory();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(unzip_.EntryCount(), 2) << "read by scanning the local headers";

  // Not an archive at all: the directory and the name are dropped.
  TVCLUnZip other;
  other.SetZipName(Dos(File("text.zip", "no archive here, only text")));
  // Under izAssumeNotAZip, the missing end record means not an archive, which also clears the name
  // and the entries.
  other.IncompleteZipMode = izAssumeNotAZip;
  EXPECT_THROW(other.ReadDirectory(), ENotAZipFile);
  EXPECT_EQ(other.ZipName(), "");
  EXPECT_EQ(other.EntryCount(), 0);
  other.SetZipName(Dos(folder_ / "missing.zip"));
  // A missing file fails to open and clears the name as well.
  EXPECT_THROW(other.ReadDirectory(), platform::EFOpenError);
  EXPECT_EQ(other.ZipName(), "");
}

TEST_F(ExtractionTest, SelectionByFilesList) {
  struct Case {
    std::vector<std::string> lines;
    bool do_all;
    bool recreate_dirs;
    int num_files;
    std::set<std::string> tree;
  };
  // "*readme.txt" matches both readme.txt and docs/readme.txt, since patterns are tried against
  // the stored path. "DOCS\\*" matches regardless of case and with a backslash separator. With an
  // empty list, only DoAll selects anything: 3 files, while the folder entry "empty/" is not among
  // them and appears only with RecreateDirs.
  const std::vector<Case> cases = {
      {{"readme.txt"}, false, true, 1, {"readme.txt"}},
      {{"*readme.txt"}, false, true, 2, {"readme.txt", "docs/", "docs/readme.txt"}},
      {{"DOCS\\*"}, false, true, 2, {"docs/", "docs/readme.txt", "docs/other.txt"}},
      {{"docs\\*"}, false, false, 2, {"readme.txt", "other.txt"}},
      {{}, false, true, 0, {}},
      {{}, true, false, 3, {"readme.txt", "other.txt"}},
      {{}, true, true, 3, {"readme.txt", "docs/", "docs/readme.txt", "docs/other.txt", "empty/"}},
  };
  const std::string zip = MakeZip({{.name = "readme.txt", .data = "top"},
                                   {.name = "docs/readme.txt", .data = "docs"},
                                   {.name = "docs/other.txt", .data = "other"},
                                   {.name = "empty/"}})
                              .All();
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines) + (c.do_all ? " DoAll" : "") +
                 (c.recreate_dirs ? " RecreateDirs" : ""));
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    // A new component for each case, so each one reads the archive afresh.
    unzip.SetZipName(Dos(File("select.zip", zip)));
    const fs::path out = folder_ / ("out" + std::to_string(++run));
    unzip.SetDestDir(Dos(out));
    // Without RecreateDirs, two readme.txt entries land on the same name; Always lets the later
    // one replace the first without a prompt.
    unzip.OverwriteMode = Always;
    unzip.FilesList = c.lines;
    unzip.DoAll = c.do_all;
    unzip.RecreateDirs = c.recreate_dirs;
    const int count = unzip.ExtractSelected();
    EXPECT_EQ(events.start_files, c.num_files);
    EXPECT_EQ(events.completed, count);
    EXPECT_EQ(Tree(out), c.tree);
    EXPECT_TRUE(unzip.FilesList.empty()) << "every run empties the list";
  }
}

TEST_F(ExtractionTest, DestinationFolders) {
  // RootDir "data" is taken off the front of stored paths regardless of case, so data/img/p.txt
  // lands in img/ and DATA/x.txt at the top; paths outside data are kept whole.
  UseArchive({{.name = "data/img/p.txt", .data = "p"},
              {.name = "other/q.txt", .data = "q"},
              {.name = "DATA/x.txt", .data = "x"},
              {.name = "y.txt", .data = "y"}});
  unzip_.RecreateDirs = true;
  unzip_.SetRootDir("data");
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), 4);
  EXPECT_EQ(Tree(out_), (std::set<std::string>{"img/", "img/p.txt", "other/", "other/q.txt",
                                               "x.txt", "y.txt"}));

  // Without RecreateDirs every file lands in DestDir; a second file of the same name meets the
  // overwrite decision there.
  UseArchive({{.name = "a/same.txt", .data = "first"}, {.name = "b/same.txt", .data = "second"}});
  std::vector<std::string> prompts;
  // The handler refuses every replacement, so the first same.txt stays.
  unzip_.OnPromptForOverwrite = [&](TVCLUnZip&, bool& overwrite_it, int, std::string& fname) {
    prompts.push_back(fname);
    overwrite_it = false;
  };
  unzip_.RecreateDirs = false;
  // The trailing backslash is dropped, so the prompted name below has a single separator.
  unzip_.SetDestDir(Dos(folder_ / "flat") + "\\");
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), 1);
  EXPECT_EQ(prompts, std::vector<std::string>{Dos(folder_ / "flat") + "\\same.txt"});
  EXPECT_EQ(ReadHostFile(folder_ / "flat" / "same.txt"), "first");
}

TEST_F(ExtractionTest, OverwriteDecision) {
  // kEpoch and kFarFuture lie where no DOS stamp reaches (1970, 2200).
  enum Age { kMissing, kOlder, kEqual, kNewer, kEpoch, kFarFuture };
  struct Case {
    const char* what;
    TUZOverwriteMode mode;
    Age existing;
    bool replaced;
    std::optional<bool> handler_answer = std::nullopt;  // OnPromptForOverwrite
    std::optional<platform::MessageResult> box_answer = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"a missing file is written", Never, kMissing, true},
      {"always", Always, kNewer, true},
      {"never", Never, kOlder, false},
      {"newer entry", ifNewer, kOlder, true},
      {"equal dates, newer wanted", ifNewer, kEqual, false},
      {"older entry, newer wanted", ifNewer, kNewer, false},
      {"older entry", ifOlder, kNewer, true},
      {"equal dates, older wanted", ifOlder, kEqual, false},
      {"newer entry, older wanted", ifOlder, kOlder, false},
      {"file from 1970, newer wanted", ifNewer, kEpoch, true},
      {"file from 1970, older wanted", ifOlder, kEpoch, false},
      {"file from 2200, newer wanted", ifNewer, kFarFuture, false},
      {"file from 2200, older wanted", ifOlder, kFarFuture, true},
      {"handler says yes", Prompt, kEqual, true, true},
      {"handler says no", Prompt, kEqual, false, false},
      {"box answered yes", Prompt, kEqual, true, std::nullopt, platform::MessageResult::Yes},
      {"box answered no", Prompt, kEqual, false, std::nullopt, platform::MessageResult::No},
      {"nobody to ask", Prompt, kEqual, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    // 1970 and 2200 lie outside the DOS range, so their times are set directly with utimensat.
    if (c.existing == kEpoch || c.existing == kFarFuture) {
      std::ofstream(out_ / "a.txt") << "old";
      const std::time_t when = c.existing == kEpoch ? 0 : 7258118400;
      const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (out_ / "a.txt").c_str(), times, 0), 0);
    } else if (c.existing != kMissing) {
      std::ofstream(out_ / "a.txt") << "old";
      // Measured against kEntryDate in 2020: 2019 is older and 2021 is newer.
      const uint32_t date = c.existing == kOlder   ? Stamp(2019, 1, 1, 0, 0, 0)
                            : c.existing == kEqual ? kEntryDate
                                                   : Stamp(2021, 1, 1, 0, 0, 0);
      ASSERT_TRUE(platform::SetFileDosDateTime(Dos(out_ / "a.txt"), date));
    }
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    int prompts = 0;
    // Only cases with an answer install a handler; without one, a Prompt case falls back to the
    // message box, whose answer comes from ui_.answers.
    if (c.handler_answer) {
      unzip.OnPromptForOverwrite = [&](TVCLUnZip&, bool& overwrite_it, int, std::string&) {
        ++prompts;
        overwrite_it = *c.handler_answer;
      };
    }
    ui_.questions.clear();
    ui_.answers.clear();
    // With no answer queued, "nobody to ask" ends without a replacement.
    if (c.box_answer) ui_.answers.push_back(*c.box_answer);
    unzip.SetZipName(Dos(File("test.zip", MakeZip({{.name = "a.txt", .data = "new"}}).All())));
    unzip.SetDestDir(Dos(out_));
    unzip.OverwriteMode = c.mode;
    unzip.DoAll = true;
    EXPECT_EQ(unzip.ExtractSelected(), c.replaced ? 1 : 0);
    EXPECT_EQ(ReadHostFile(out_ / "a.txt"), c.replaced ? "new" : "old");
    if (c.replaced) {
      EXPECT_TRUE(events.skipped.empty());
    } else {
      ASSERT_EQ(events.skipped.size(), 1u);
      EXPECT_EQ(events.skipped[0].reason, SkipNotOverwritten);
      // A skip names the full destination path in DOS form.
      EXPECT_EQ(events.skipped[0].fname, Dos(out_) + "\\a.txt");
    }
    EXPECT_EQ(prompts, c.handler_answer ? 1 : 0);
    // A box appears only in Prompt mode, and only when no handler took the question.
    const bool box = c.mode == Prompt && !c.handler_answer;
    ASSERT_EQ(ui_.questions.size(), box ? 1u : 0u);
    if (box) {
      EXPECT_EQ(ui_.questions[0].text, "Replace existing file a.txt?");
      EXPECT_EQ(ui_.questions[0].caption, "File Exists Alert");
      EXPECT_EQ(ui_.questions[0].buttons, platform::MessageButtons::YesNo);
    }
  }
}

TEST_F(ExtractionTest, ExistingNamesMatchWithoutRegardToCase) {
  UseArchive({{.name = "docs/readme.txt", .data = "new"}, {.name = "DOCS/Other.txt", .data = "o"}});
  // The existing folder and file differ in letter case from the stored names docs/readme.txt and
  // DOCS/Other.txt.
  fs::create_directories(out_ / "Docs");
  std::ofstream(out_ / "Docs" / "README.TXT") << "old";
  events_.Watch(unzip_);
  unzip_.RecreateDirs = true;
  unzip_.OverwriteMode = Never;
  unzip_.DoAll = true;
  // Never skips docs/readme.txt because README.TXT counts as the same file; DOCS/Other.txt goes
  // into the existing Docs folder.
  EXPECT_EQ(unzip_.ExtractSelected(), 1);
  ASSERT_EQ(events_.skipped.size(), 1u);
  EXPECT_EQ(events_.skipped[0].reason, SkipNotOverwritten);
  unzip_.OverwriteMode = Always;
  unzip_.DoAll = true;
  // The replaced file keeps its existing spelling, README.TXT, and no second docs folder appears.
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  EXPECT_EQ(Tree(out_), (std::set<std::string>{"Docs/", "Docs/README.TXT", "Docs/Other.txt"}));
  EXPECT_EQ(ReadHostFile(out_ / "Docs" / "README.TXT"), "new");

  // A folder spelt two ways in one archive is one folder, which knows every file put there.
  UseArchive({{.name = "NEW/x.txt", .data = "x"},
              {.name = "new/y.txt", .data = "first"},
              {.name = "NEW/Y.TXT", .data = "second"}});
  // Skips from the first archive are cleared, so only the new run's skips count.
  events_.skipped.clear();
  unzip_.OverwriteMode = Never;
  unzip_.DoAll = true;
  // NEW is created first, and new/y.txt joins it as y.txt. NEW/Y.TXT then meets that file and,
  // under Never, is skipped and reported under its own spelling.
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  ASSERT_EQ(events_.skipped.size(), 1u);
  EXPECT_EQ(events_.skipped[0].fname, Dos(out_) + "\\NEW\\Y.TXT");
  EXPECT_EQ(ReadHostFile(out_ / "NEW" / "y.txt"), "first");
}

TEST_F(ExtractionTest, PromptMayRenameTheTarget) {
  UseArchive({{.name = "a.txt", .data = "new"}});
  fs::create_directories(out_);
  std::ofstream(out_ / "a.txt") << "old";
  // The handler changes fname to a new target and approves, so the new name is written and a.txt
  // is not touched.
  unzip_.OnPromptForOverwrite = [&](TVCLUnZip&, bool& overwrite_it, int, std::string& fname) {
    fname = Dos(out_ / "a (2).txt");
    overwrite_it = true;
  };
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), 1);
  EXPECT_EQ(ReadHostFile(out_ / "a.txt"), "old");
  EXPECT_EQ(ReadHostFile(out_ / "a (2).txt"), "new");
}

TEST_F(ExtractionTest, ReadOnlyTargets) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "ReplaceReadOnly" : "read-only kept");
    fs::remove_all(out_);
    fs::create_directories(out_);
    std::ofstream(out_ / "a.txt") << "old";
    // Owner and group may read; nobody may write.
    fs::permissions(out_ / "a.txt", fs::perms::owner_read | fs::perms::group_read);
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    unzip.SetZipName(Dos(File("test.zip", MakeZip({{.name = "a.txt", .data = "new"}}).All())));
    unzip.SetDestDir(Dos(out_));
    unzip.OverwriteMode = Always;
    // Only ReplaceReadOnly lets the read-only file be replaced; otherwise it is skipped as
    // SkipCannotCreate.
    unzip.ReplaceReadOnly = replace;
    unzip.RetainAttributes = false;
    unzip.DoAll = true;
    EXPECT_EQ(unzip.ExtractSelected(), replace ? 1 : 0);
    EXPECT_EQ(ReadHostFile(out_ / "a.txt"), replace ? "new" : "old");
    const fs::perms perms = fs::status(out_ / "a.txt").permissions();
    // A replaced file is writable by its owner; a kept one still is not.
    EXPECT_EQ((perms & fs::perms::owner_write) != fs::perms::none, replace);
    if (!replace) {
      ASSERT_EQ(events.skipped.size(), 1u);
      EXPECT_EQ(events.skipped[0].reason, SkipCannotCreate);
    }
    // No temporary file is left either way.
    EXPECT_EQ(Tree(out_), std::set<std::string>{"a.txt"});
  }
}

// The final place of each target decides, "." and ".." resolved: a stored path that stays
// inside the destination is written there, whatever it looks like, and one whose place lies
// outside is skipped.
TEST_F(ExtractionTest, TargetsLieBelowTheDestination) {
  struct Case {
    std::string stored;
    const char* with_folders;  // where it lands with RecreateDirs; nullptr: skipped
    const char* flat;          // where it lands without
  };
  // "a/../y.txt" resolves to y.txt inside the destination. A leading "/" or "C:\\" is dropped.
  // "a/.." resolves to the destination itself and is skipped in both modes. "..hidden.txt" and
  // "..b" are ordinary names, not parent steps. Flat, only the last name counts, so z.txt and
  // w.txt land even where the folder form is skipped.
  const std::vector<Case> cases = {
      {"../x1.txt", nullptr, "x1.txt"},
      {"a/../../x2.txt", nullptr, "x2.txt"},
      {"a\\..\\..\\x3.txt", nullptr, "x3.txt"},
      {"a/../y.txt", "y.txt", "y.txt"},
      {"/abs.txt", "abs.txt", "abs.txt"},
      {"C:\\drive.txt", "drive.txt", "drive.txt"},
      {"C:beside/z.txt", nullptr, "z.txt"},  // DestDir + "beside": a sibling folder
      {"\\\\srv\\share\\unc.txt", "srv/share/unc.txt", "unc.txt"},
      {"a/..", nullptr, nullptr},
      {std::string("..\0a", 4), nullptr, nullptr},
      {std::string("n\0ul/w.txt", 10), nullptr, "w.txt"},
      {"..hidden.txt", "..hidden.txt", "..hidden.txt"},
      {"a/..b/c.txt", "a/..b/c.txt", "c.txt"},
  };
  std::vector<EntrySpec> entries;
  for (const Case& c : cases)
    entries.push_back({.name = c.stored, .data = c.stored});
  const std::string zip = MakeZip(entries).All();
  for (const bool recreate_dirs : {true, false}) {
    SCOPED_TRACE(recreate_dirs ? "RecreateDirs" : "flat");
    const fs::path work = folder_ / (recreate_dirs ? "folders" : "flat");
    // out lies two folders below work, so a target that climbed one or two steps would still show
    // in Tree(work).
    const fs::path out = work / "deep" / "out";
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    unzip.SetZipName(Dos(File("paths.zip", zip)));
    unzip.SetDestDir(Dos(out));
    unzip.RecreateDirs = recreate_dirs;
    unzip.OverwriteMode = Never;
    unzip.DoAll = true;
    unzip.ExtractSelected();
    std::set<std::string> expected_files;
    std::size_t expected_skips = 0;
    for (const Case& c : cases) {
      const char* lands = recreate_dirs ? c.with_folders : c.flat;
      SCOPED_TRACE(c.stored);
      if (!lands) {
        ++expected_skips;
        continue;
      }
      expected_files.insert(lands);
      EXPECT_EQ(ReadHostFile(out / lands), c.stored);
    }
    // Every skip is reported as leading outside; no entry is dropped for another reason.
    ASSERT_EQ(events.skipped.size(), expected_skips);
    for (const Events::Skipped& skipped : events.skipped)
      EXPECT_EQ(skipped.reason, SkipLeadsOutside) << skipped.fname;
    std::set<std::string> files;
    for (const std::string& name : Tree(work)) {
      // Only deep/ and the tree under deep/out/ may exist: nothing beside out or above it.
      EXPECT_TRUE(name == "deep/" || name.starts_with("deep/out/")) << name;
      // substr(9) removes the nine characters of "deep/out/".
      if (!name.ends_with("/") && name.starts_with("deep/out/")) files.insert(name.substr(9));
    }
    EXPECT_EQ(files, expected_files);
  }
}

// A symbolic link met on the way to a target, in any letter case, is never followed; one that
// stands where the file goes is replaced by the file, and what it pointed to stays as it was.
TEST_F(ExtractionTest, SymbolicLinksAreNeverFollowed) {
  const fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "target.txt") << "safe";
  fs::create_directories(out_ / "sub");
  // The folder links and the file link all point into elsewhere.
  fs::create_directory_symlink(elsewhere, out_ / "evil");
  fs::create_directory_symlink(elsewhere, out_ / "sub" / "deeper");
  fs::create_symlink(elsewhere / "target.txt", out_ / "link.txt");
  UseArchive({{.name = "evil/payload.txt", .data = "bad"},
              {.name = "EVIL/payload2.txt", .data = "bad"},
              {.name = "Sub/Deeper/payload3.txt", .data = "bad"},
              {.name = "evil/inner/"},
              {.name = "link.txt", .data = "good"},
              {.name = "sub/fine.txt", .data = "good"}});
  events_.Watch(unzip_);
  unzip_.RecreateDirs = true;
  unzip_.OverwriteMode = Always;
  unzip_.DoAll = true;
  // Only link.txt and sub/fine.txt are written. The four entries whose folders pass through a link
  // are skipped: these include EVIL and Sub/Deeper, in another letter case, and the folder entry
  // evil/inner/.
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  ASSERT_EQ(events_.skipped.size(), 4u);
  for (const Events::Skipped& skipped : events_.skipped)
    EXPECT_EQ(skipped.reason, SkipLeadsOutside) << skipped.fname;
  // Nothing was written into elsewhere through any link.
  EXPECT_EQ(Tree(elsewhere), std::set<std::string>{"target.txt"});
  EXPECT_EQ(ReadHostFile(elsewhere / "target.txt"), "safe");
  // The link itself was replaced by a regular file.
  EXPECT_FALSE(fs::is_symlink(out_ / "link.txt"));
  EXPECT_EQ(ReadHostFile(out_ / "link.txt"), "good");
  EXPECT_EQ(ReadHostFile(out_ / "sub" / "fine.txt"), "good");
}

// A run killed in the middle of replacing a file leaves the old file and nothing else; the
// interrupt takes its usual course.
TEST_F(ExtractionTest, AnInterruptedRunLeavesNothingBehind) {
  // 200000 bytes give progress reports past 30 percent while the data is still being written.
  UseArchive({{.name = "a.txt", .data = std::string(200000, 'n')}});
  fs::create_directories(out_);
  std::ofstream(out_ / "a.txt") << "old";
  for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    // Each signal runs in a forked child so the test process survives; the child works on its own
    // copy of the fixture's component.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      unzip_.OnFilePercentDone = [&](TVCLUnZip&, int percent) {
        // The signal comes once at least 30 percent is done, in the middle of replacing a.txt.
        if (percent >= 30) raise(signal);
      };
      unzip_.OverwriteMode = Always;
      unzip_.DoAll = true;
      unzip_.ExtractSelected();
      // Reached only if the signal did not end the child; the parent then sees a normal exit, and
      // the check below fails.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die from that same signal, not catch it and go on.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // This also holds for SIGKILL, which no code in the child can handle: the old file stays, and
    // no other name is left in out_.
    EXPECT_EQ(Tree(out_), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadHostFile(out_ / "a.txt"), "old");
  }
}

// Hidden files that a killed run left are removed by the next run into their folder; one that
// a run still holds is not, nor are names that only look alike.
TEST_F(ExtractionTest, AbandonedTemporaryFilesAreRemoved) {
  fs::create_directories(out_ / "sub");
  // Names of ".extracting-" followed by eight hex digits are removed, both in out_ and in sub;
  // "xyz" and a ten-digit suffix do not fit that form and stay.
  for (const char* name : {".extracting-0badf00d", "sub/.extracting-12345678", ".extracting-xyz",
                           ".extracting-0123456789", "keep.txt"}) {
    std::ofstream(out_ / name) << "left";
  }
  // Held under an exclusive flock, this file counts as in use and stays, although its name fits.
  const int held = open((out_ / ".extracting-cafe0123").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  UseArchive({{.name = "new.txt", .data = "n"}, {.name = "sub/new.txt", .data = "n"}});
  unzip_.RecreateDirs = true;
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  // The lock ends only after the run.
  close(held);
  EXPECT_EQ(Tree(out_), (std::set<std::string>{".extracting-cafe0123", ".extracting-xyz",
                                               ".extracting-0123456789", "keep.txt", "new.txt",
                                               "sub/", "sub/new.txt"}));
}

TEST_F(ExtractionTest, FailedEntriesLeaveTheTargetAsItWas) {
  REQUIRE_CORPUS();
  struct Case {
    const char* what;
    std::string archive;
    bool run_ends;  // with an exception
    bool bad_crc;   // reported through OnBadCRC
  };
  ZipParts bad_crc = MakeZip({{.name = "a.txt", .data = "replacement"}});
  // The stored bytes change after the CRC was written, so the CRC check fails.
  bad_crc.locals.replace(bad_crc.locals.find("replacement"), 11, "REPLACEMENT");
  // Declares 5 uncompressed bytes for 11 bytes of data, so the output runs past the declared size.
  const std::string bigger =
      MakeZip({{.name = "a.txt", .data = "replacement", .uncompressed_size = 5}}).All();
  // Cut inside the data, read by scanning the local headers.
  const ZipParts whole = MakeZip({{.name = "a.txt", .data = "replacement"}});
  // Drops the last 4 bytes and the whole central directory; izAssumeBad then lets the read scan
  // the local headers.
  const std::string truncated = whole.locals.substr(0, whole.locals.size() - 4);
  ZipParts unknown = MakeZip({{.name = "a.txt", .data = "replacement"}});
  // Method 9 goes into both headers, and the extractor is expected to refuse it.
  unknown.central[kCentralMethod] = 9;
  unknown.locals[kLocalMethod] = 9;
  const std::vector<Case> cases = {
      {"bad CRC", bad_crc.All(), false, true},
      {"larger than its uncompressed size", bigger, false, true},
      {"archive ends inside the data", truncated, true, false},
      {"unsupported method", unknown.All(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    std::ofstream(out_ / "a.txt") << "precious";
    TVCLUnZip unzip;
    Events events;
    events.Watch(unzip);
    unzip.SetZipName(Dos(File("test.zip", c.archive)));
    unzip.SetDestDir(Dos(out_));
    unzip.OverwriteMode = Always;
    // Lets the truncated archive be read by scanning its local headers.
    unzip.IncompleteZipMode = izAssumeBad;
    unzip.DoAll = true;
    if (c.run_ends) {
      try {
        unzip.ExtractSelected();
        FAIL() << "the run goes on";
      } catch (const EFatalUnzipError& e) {
        EXPECT_EQ(e.Message(), "Premature end of file reached");
      }
      EXPECT_TRUE(unzip.FilesList.empty());
    } else {
      EXPECT_EQ(unzip.ExtractSelected(), 0);
    }
    EXPECT_EQ(events.completed, 0) << "OnUnZipComplete fires in every case";
    EXPECT_EQ(events.bad_crcs.size(), c.bad_crc ? 1u : 0u);
    // The existing file is kept in every case, even under Always.
    EXPECT_EQ(ReadHostFile(out_ / "a.txt"), "precious");
    EXPECT_EQ(Tree(out_), std::set<std::string>{"a.txt"}) << "no temporary file left";
  }
  // A rejected password leaves it alone too.
  std::ofstream(out_ / "brown.txt") << "precious";
  TVCLUnZip unzip;
  Events events;
  events.Watch(unzip);
  // The entries of this corpus archive are encrypted and no OnBadPassword handler is installed, so
  // brown.txt is skipped.
  unzip.SetZipName(Dos(CorpusZipFolder() + "/zipcrypto-stored.zip"));
  unzip.SetDestDir(Dos(out_));
  unzip.OverwriteMode = Always;
  unzip.FilesList = {"brown.txt"};
  EXPECT_EQ(unzip.ExtractSelected(), 0);
  ASSERT_EQ(events.skipped.size(), 1u);
  EXPECT_EQ(events.skipped[0].reason, SkipBadPassword);
  // The skip names the stored entry, not the destination path.
  EXPECT_EQ(events.skipped[0].fname, "brown.txt");
  EXPECT_EQ(ReadHostFile(out_ / "brown.txt"), "precious");
}

TEST_F(ExtractionTest, ReplacedFilesGetTheEntrysDateAndAttributes) {
  // Under the ZIP format, the high byte of "version made by" names the host system, 3 for Unix and
  // 0 for DOS; the low byte is the version.
  constexpr uint16_t kMadeOnUnix = 0x031E;
  constexpr uint16_t kMadeOnDos = 0x0014;
  struct Case {
    const char* name;
    uint16_t made_by;
    uint32_t attributes;
    mode_t mode;  // with RetainAttributes and umask 0
  };
  // Unix entries carry their mode, file-type bits included, in the upper 16 bits of the external
  // attributes. DOS entries map the read-only bit 0x01 to 0444 and the archive bit 0x20 to 0664.
  const std::vector<Case> cases = {
      {"script.sh", kMadeOnUnix, 0100755u << 16, 0755},
      {"plain.txt", kMadeOnUnix, 0100640u << 16, 0640},
      {"shared.txt", kMadeOnUnix, 0100666u << 16, 0666},  // the archive says so
      {"readonly.txt", kMadeOnDos, 0x01, 0444},
      {"dos.txt", kMadeOnDos, 0x20, 0664},  // never writable by others
  };
  std::vector<EntrySpec> entries;
  for (const Case& c : cases) {
    entries.push_back({.name = c.name,
                       .data = c.name,
                       .date_time = kEntryDate,
                       .external_attributes = c.attributes,
                       .version_made_by = c.made_by});
  }
  UseArchive(entries);
  fs::create_directories(out_);
  // script.sh already exists, so one entry replaces a file and still gets the entry's mode and
  // date.
  std::ofstream(out_ / "script.sh") << "an older script";
  // With umask 0, the modes created are exactly those the component asks for.
  const mode_t saved = umask(0);
  unzip_.OverwriteMode = Always;
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), static_cast<int>(cases.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct stat info;
    ASSERT_EQ(stat((out_ / c.name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    // Every file, replaced or new, carries the entry's DOS date-time.
    EXPECT_EQ(platform::FileTimeToDosDateTime(info.st_mtime), kEntryDate);
    EXPECT_EQ(ReadHostFile(out_ / c.name), c.name);
  }
  // Without RetainAttributes a new file gets the default permissions, a replaced one keeps its
  // own.
  fs::permissions(out_ / "script.sh", fs::perms(0750));
  // dos.txt is removed so the second run creates it, while script.sh is replaced.
  fs::remove(out_ / "dos.txt");
  UseArchive(entries);
  unzip_.RetainAttributes = false;
  // With DoAll off, FilesList selects just the two names.
  unzip_.DoAll = false;
  unzip_.FilesList = {"script.sh", "dos.txt"};
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  // Restored only after the second run, so both runs see umask 0.
  umask(saved);
  EXPECT_EQ(fs::status(out_ / "script.sh").permissions(), fs::perms(0750));
  // The new file gets 0666, the default under umask 0.
  EXPECT_EQ(fs::status(out_ / "dos.txt").permissions(), fs::perms(0666));
}

TEST_F(ExtractionTest, ProgressAndTotals) {
  const std::string big(100000, 'b');
  UseArchive({{.name = "big.bin", .data = big}, {.name = "small.txt", .data = "small"}});
  events_.Watch(unzip_);
  unzip_.DoAll = true;
  EXPECT_EQ(unzip_.ExtractSelected(), 2);
  EXPECT_EQ(events_.start_files, 2);
  // 100000 bytes plus the 5 of "small".
  EXPECT_EQ(events_.start_bytes, 100005);
  ASSERT_FALSE(events_.file_percents.empty());
  // The last file report reaches 100.
  EXPECT_EQ(events_.file_percents.back(), 100);
  EXPECT_EQ(*std::max_element(events_.file_percents.begin(), events_.file_percents.end()), 100);
  EXPECT_EQ(events_.total_percents.back(), 100);
  // The totals never fall.
  EXPECT_TRUE(std::is_sorted(events_.total_percents.begin(), events_.total_percents.end()));
  // Each ended name is the full DOS destination path.
  EXPECT_EQ(events_.ended,
            (std::vector<std::string>{Dos(out_) + "\\big.bin", Dos(out_) + "\\small.txt"}));
}

TEST_F(ExtractionTest, TestingWritesNothing) {
  ZipParts zip =
      MakeZip({{.name = "dir/good.txt", .data = "good"}, {.name = "bad.txt", .data = "bad data"}});
  zip.locals.replace(zip.locals.find("bad data"), 8, "BAD DATA");
  UseBytes(zip.All());
  events_.Watch(unzip_);
  unzip_.FilesList = {"*"};
  // Testing checks each selected entry's CRC without writing anything; only the good entry counts.
  EXPECT_EQ(unzip_.TestSelected(), 1);
  // With nothing written, the ended name is the stored path in DOS form.
  EXPECT_EQ(events_.ended, std::vector<std::string>{"dir\\good.txt"});
  ASSERT_EQ(events_.bad_crcs.size(), 1u);
  // The report carries the CRC from the header and the one computed over the stored bytes.
  EXPECT_EQ(events_.bad_crcs[0].stored, Crc32("bad data"));
  EXPECT_EQ(events_.bad_crcs[0].computed, Crc32("BAD DATA"));
  // Not even the destination folder is created.
  EXPECT_FALSE(fs::exists(out_));
}

// A wrong password that passes the check byte fails the CRC; a new one from OnBadPassword
// then extracts the entry again, and the overwrite decision taken for it stands.
TEST_F(ExtractionTest, NewPasswordAfterAFailedCrc) {
  REQUIRE_CORPUS();
  const std::string archive = CorpusZipFolder() + "/zipcrypto-stored.zip";
  const std::vector<uint8_t> bytes = ReadFileBytes(archive);
  const std::vector<RawEntry> raw = ListEntries(bytes);
  const auto brown =
      std::find_if(raw.begin(), raw.end(), [](const RawEntry& e) { return e.name == "brown.txt"; });
  ASSERT_NE(brown, raw.end());
  std::string lucky;
  // Tries "guess0", "guess1" and so on until one passes the check byte of brown.txt's encryption
  // header. The check compares a single decrypted byte, so a wrong password passes about once in
  // 256 tries.
  for (int i = 0; lucky.empty(); ++i) {
    std::string candidate = "guess" + std::to_string(i);
    uint8_t header[kEncryptionHeaderSize];
    // The encryption header sits at the start of the entry's data.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(brown->data_offset), sizeof header,
                header);
    ZipCrypto keys;
    // CRC >> 24 is the CRC's high byte, the value the check byte is compared with.
    if (TryPassword(keys, candidate, header, static_cast<uint8_t>(brown->info.crc32 >> 24))) {
      lucky = candidate;
    }
  }
  fs::create_directories(out_);
  std::ofstream(out_ / "brown.txt") << "old";
  unzip_.SetZipName(Dos(archive));
  unzip_.SetDestDir(Dos(out_));
  events_.Watch(unzip_);
  std::vector<std::string> offered;
  unzip_.OnBadPassword = [&](TVCLUnZip&, int, std::string& password) {
    // The first request gets the lucky password, which passes the check but fails the CRC; the
    // second request gets "test".
    password = offered.empty() ? lucky : "test";
    offered.push_back(password);
  };
  int prompts = 0;
  // Approves; the decision is not asked again for the second attempt.
  unzip_.OnPromptForOverwrite = [&](TVCLUnZip&, bool& overwrite_it, int, std::string&) {
    ++prompts;
    overwrite_it = true;
  };
  unzip_.FilesList = {"brown.txt"};
  EXPECT_EQ(unzip_.ExtractSelected(), 1);
  EXPECT_EQ(offered, (std::vector<std::string>{lucky, "test"}));
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(events_.started.size(), 2u) << "the entry is extracted again from the start";
  // The final file matches the entry's CRC, so the second password decrypted it.
  EXPECT_EQ(FileCrc(out_ / "brown.txt"), brown->info.crc32);
  // Nothing from the failed attempt remains.
  EXPECT_EQ(Tree(out_), std::set<std::string>{"brown.txt"});
}

}  // namespace
}  // namespace archive::testing

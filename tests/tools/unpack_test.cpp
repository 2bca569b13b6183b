// unpack run as a program: usage, listing, testing, extraction with its overwrite options,
// passwords, spanned sets, incomplete archives, record signatures of their own, exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/disc_signatures.h"
#include "tests/archive/zip_writer.h"
#include "tests/child_process.h"
#include "tests/corpus.h"
#include "tests/temp_tree.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using archive::testing::EntrySpec;
using archive::testing::MakeZip;
using archive::testing::Stamp;

// Reads an environment variable as a path. An unset variable gives an empty path, so the joins in
// Corpus and Unpack then yield relative paths, which the child resolves inside the temporary
// folder.
fs::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? fs::path(value) : fs::path();
}

// Archives of the shared corpus live under $YESARIA_CORPUS/zip, and every test that calls this
// first checks for the corpus with REQUIRE_CORPUS.
fs::path Corpus(const std::string& name) {
  return FromEnvironment("YESARIA_CORPUS") / "zip" / name;
}

std::string ReadFile(const fs::path& path) {
  // Reads the whole file in binary mode, so bytes come back unchanged. A file that cannot be
  // opened reads as an empty string, and the comparison then fails instead of throwing.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using Result = tests::ProcessResult;

// Each test gets a fresh temporary tree that is also the child's working folder, so relative
// archive names and -d destinations used by the tests land inside it.
class UnpackTest : public ::testing::Test {
 protected:
  // Runs unpack in the temporary folder with `args`.
  Result Unpack(const std::vector<std::string>& args) const {
    // argv[0] is the unpack binary found through $YESARIA_BIN. The test's arguments follow in
    // their given order, so options placed before or after the archive are exercised exactly as
    // written.
    std::vector<std::string> argv = {(FromEnvironment("YESARIA_BIN") / "unpack").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Wait blocks until the child exits and hands back its exit status together with everything it
    // wrote to stdout and stderr.
    return tests::ChildProcess(argv, folder_, folder_).Wait();
  }

  // Writes `bytes` to a file of the temporary folder and returns its path.
  std::string File(const std::string& name, const std::string& bytes) const {
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned and a child reads them.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return (folder_ / name).string();
  }

  // The names below `folder` ("dir/file", folders with a trailing "/").
  static std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> names;
    // recursive_directory_iterator throws if `folder` does not exist, so callers pass a folder
    // that the run created.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      const std::string name = fs::relative(item.path(), folder).string();
      // The trailing slash keeps an empty folder apart from a file of the same name. The set sorts
      // names, so results do not depend on the order in which the filesystem lists them.
      names.insert(item.is_directory() ? name + "/" : name);
    }
    return names;
  }

  // A small archive with folders.
  std::string Sample() const {
    // Archive order is docs/, docs/readme.txt, b.bin, a.txt, and the unsorted listing must keep
    // it. Entries without date_time carry the writer's default stamp, which the listing shows as
    // 2020-06-15 12:30:00.
    return File("sample.zip", MakeZip({{.name = "docs/", .date_time = Stamp(2020, 1, 1, 0, 0, 0)},
                                       {.name = "docs/readme.txt", .data = "read me"},
                                       {.name = "b.bin", .data = "binary"},
                                       {.name = "a.txt", .data = "text a"}},
                                      "sample comment")
                                  .All());
  }

  tests::TempTree tree_;
  // Members are built in declaration order, so tree_ must stay above folder_, which copies its
  // root.
  const fs::path folder_{tree_.root()};
};

TEST_F(UnpackTest, UsageErrors) {
  // Each case misuses the command line and must end with exit status 3 and a single message framed
  // by "unpack: " and the help hint. The misuses are a missing archive, two modes, an unknown or
  // missing sort key, a bad --incomplete value, a signature list that is short or not hexadecimal,
  // an unknown option, -o with -n, or -d or patterns with -l.
  const std::vector<std::vector<std::string>> cases = {
      {"-l"},
      {"-l", "-t", "x.zip"},
      {"--sort", "size", "x.zip"},
      {"--sort"},
      {"--incomplete=maybe", "x.zip"},
      {"--signatures", "1,2", "x.zip"},
      {"--signatures", "1,2,xyz", "x.zip"},
      {"--bogus", "x.zip"},
      {"-o", "-n", "x.zip"},
      {"-l", "-d", "out", "x.zip"},
      {"-l", "x.zip", "pattern"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = Unpack(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.starts_with("unpack: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(" (see unpack --help)\n")) << r.err;
  }
  // Without arguments, the short usage, as unzip gives it.
  const Result bare = Unpack({});
  EXPECT_EQ(bare.status, 0);
  EXPECT_TRUE(bare.out.starts_with("usage: unpack [OPTIONS] ARCHIVE")) << bare.out;
  // Only the full help names --signatures, so the bare call must print the short form.
  EXPECT_EQ(bare.out.find("--signatures"), std::string::npos) << "the short usage";
  EXPECT_EQ(bare.err, "");
}

TEST_F(UnpackTest, ListsInTheSortedViewsOrder) {
  const std::string zip = Sample();
  // Keeps the entry lines of a listing. In the expected layout the time field "12:30:00" starts at
  // column 41, so column 43 holds its colon, and the name starts at column 61; header, rule and
  // total lines fail this test and are dropped.
  const auto names = [](const std::string& listing) {
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
      if (line.size() > 61 && line[43] == ':') lines.push_back(line.substr(61));
    }
    return lines;
  };
  const Result none = Unpack({"-l", zip});
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("sample comment"), std::string::npos);
  // The 7-byte entry is docs/readme.txt ("read me"). It is stored, so its packed size is also 7.
  EXPECT_NE(none.out.find("       7  Stored          7  2020-06-15  12:30:00  "), std::string::npos)
      << none.out;
  EXPECT_EQ(names(none.out),
            (std::vector<std::string>{"docs/", "docs/readme.txt", "b.bin", "a.txt"}));
  EXPECT_EQ(names(Unpack({"-l", "--sort", "name", zip}).out),
            (std::vector<std::string>{"a.txt", "b.bin", "docs/", "docs/readme.txt"}));
  // Sorted by unpacked size, largest first: readme.txt has 7 bytes, b.bin and a.txt 6 each, docs/
  // none. b.bin stays ahead of a.txt, as in the archive.
  EXPECT_EQ(names(Unpack({"-l", "--sort=usize", zip}).out),
            (std::vector<std::string>{"docs/readme.txt", "b.bin", "a.txt", "docs/"}));
  // -q drops the column header, so "Name" must not appear at all.
  EXPECT_EQ(Unpack({"-l", "-q", zip}).out.find("Name"), std::string::npos);
}

TEST_F(UnpackTest, TestsEntries) {
  REQUIRE_CORPUS();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // a line expected on stdout
    std::string err;  // a text expected on stderr
  };
  // The statuses follow one rule across the cases. 0 means every selected entry passed; 1 means
  // some entry was skipped or failed, or no entry matched; 2 means the file could not be read as
  // an archive.
  const std::vector<Case> cases = {
      {{"-t", Corpus("implode-bmp750k.zip")}, 0, "OK        TEST.BMP\n", ""},
      {{"-t", Corpus("zipcrypto-stored.zip"), "-P", "test"}, 0, "8 entries tested, 8 good", ""},
      {{"-t", Corpus("zipcrypto-stored.zip"), "-Pwrong", "*o*"},
       1,
       "",
       "brown.txt: skipped: wrong password"},
      {{"-t", Corpus("zipcrypto-deflate-dd.zip"), "-P", "12345678"}, 0, "OK        foo.txt\n", ""},
      {{"-t", Corpus("deflate64.zip")}, 1, "", "unsupported compression method 9"},
      {{"-t", Corpus("split-infozip.zip")}, 0, "OK        exe/test.exe\n", ""},
      {{"-t", Corpus("sfx-stub16k-adjusted.exe"), "*.bin"}, 0, "OK        DOCS/TABLE.BIN\n", ""},
      {{"-t", Corpus("shrink-pkzip.zip"), "*.none"}, 1, "", "no entry matches"},
      {{"-t", Corpus("README.md")}, 2, "", "README.md: is not a ZIP archive"},
      {{"-t", Corpus("README.md"), "--incomplete", "notzip"}, 2, "", "Not a valid zip file!"},
      {{"-t", "missing.zip"}, 2, "", "missing.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result r = Unpack(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // An empty expectation always matches, since find("") returns 0, so a case with "" checks only
    // the other stream.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_TRUE(Tree(folder_).empty()) << "testing writes nothing";
}

TEST_F(UnpackTest, Extracts) {
  const std::string zip = Sample();
  struct Case {
    std::vector<std::string> args;
    std::set<std::string> tree;
  };
  // Patterns match whole names across "/": "*.txt" also takes docs/readme.txt, whose folder is
  // then created, and "?.*" takes only the one-letter names. -j drops folders, so docs/ yields
  // nothing.
  const std::vector<Case> cases = {
      {{zip, "-d", "out"}, {"docs/", "docs/readme.txt", "b.bin", "a.txt"}},
      {{"-j", zip, "-d", "out"}, {"readme.txt", "b.bin", "a.txt"}},
      {{zip, "*.txt", "-dout"}, {"docs/", "docs/readme.txt", "a.txt"}},
      {{zip, "docs/*", "-d", "out"}, {"docs/", "docs/readme.txt"}},
      {{zip, "?.*", "-q", "-d", "out/deeper"}, {"deeper/", "deeper/b.bin", "deeper/a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Clearing "out" before each run makes the compared tree that run's output alone.
    fs::remove_all(folder_ / "out");
    const Result r = Unpack(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Tree(folder_ / "out"), c.tree);
  }
  // The last case wrote into out/deeper, so this checks extracted contents and not only names.
  EXPECT_EQ(ReadFile(folder_ / "out" / "deeper" / "a.txt"), "text a");
  // Into the current folder by default.
  fs::remove_all(folder_ / "out");
  // Without -d, the entry goes to the working folder, which is the temporary folder.
  EXPECT_EQ(Unpack({zip, "a.txt"}).status, 0);
  EXPECT_EQ(ReadFile(folder_ / "a.txt"), "text a");
}

TEST_F(UnpackTest, OverwriteOptions) {
  const std::string zip = File("one.zip", MakeZip({{.name = "a.txt", .data = "new"}}).All());
  struct Case {
    std::vector<std::string> options;
    bool older_file;
    bool replaced;
    bool read_only = false;
  };
  // Across the cases, --newer replaces only a file older than the entry and --older only a newer
  // one; -n never replaces and -o always does. Every skip also makes the exit status 1.
  const std::vector<Case> cases = {
      {{}, true, false},  // nobody to ask: never replaced
      {{"-o"}, false, true},       {{"-n"}, true, false},      {{"--newer"}, true, true},
      {{"--newer"}, false, false}, {{"--older"}, false, true}, {{"--older"}, true, false},
      {{"-o"}, false, true, true},  // -o replaces read-only files too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    fs::remove_all(folder_ / "out");
    fs::create_directories(folder_ / "out");
    std::ofstream(folder_ / "out" / "a.txt") << "old";
    // 2019-01-01 or 2021-01-01, on either side of the entry's 2020-06-15.
    const std::time_t time = c.older_file ? 1546300800 : 1609459200;
    // utimensat takes the access time and then the modification time, and both get the same value
    // here.
    const timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "out" / "a.txt").c_str(), times, 0), 0);
    // Only the owner may read the file, so replacing it takes more than an ordinary open for
    // writing.
    if (c.read_only) fs::permissions(folder_ / "out" / "a.txt", fs::perms::owner_read);
    std::vector<std::string> args = {zip, "-d", "out"};
    // The options come after "-d out", which shows they are accepted anywhere on the line.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Unpack(args);
    EXPECT_EQ(r.status, c.replaced ? 0 : 1) << r.err;
    EXPECT_EQ(ReadFile(folder_ / "out" / "a.txt"), c.replaced ? "new" : "old");
    if (!c.replaced) {
      EXPECT_NE(r.err.find("a.txt: skipped: not overwritten"), std::string::npos) << r.err;
    }
  }
}

TEST_F(UnpackTest, SpannedSetsByEitherNaming) {
  REQUIRE_CORPUS();
  // Two naming schemes of a spanned set: the first part as set.001 beside set.zip, and as win.z01
  // beside win.zip. lonely.zip has no first part beside it.
  fs::copy_file(Corpus("split-infozip.z01"), folder_ / "set.001");
  fs::copy_file(Corpus("split-infozip.zip"), folder_ / "set.zip");
  fs::copy_file(Corpus("split-winzip.z01"), folder_ / "win.z01");
  fs::copy_file(Corpus("split-winzip.zip"), folder_ / "win.zip");
  fs::copy_file(Corpus("split-winzip.zip"), folder_ / "lonely.zip");
  // Only the last part is named, and unpack finds the other parts from that name.
  Result r = Unpack({"set.zip", "-d", "set"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(folder_ / "set" / "exe" / "test.exe"), 45056u);
  r = Unpack({"win.zip", "-d", "win"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(folder_ / "win" / "тест.txt"), 15498u);
  // Without part 1 the run ends with status 2. The two messages name the missing part and the
  // cancelled request for a new disk.
  r = Unpack({"lonely.zip", "-d", "lonely"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("part 1 of the set is missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("User canceled loading new disk."), std::string::npos) << r.err;
}

TEST_F(UnpackTest, IncompleteArchives) {
  const archive::testing::ZipParts parts =
      MakeZip({{.name = "a.txt", .data = "aaa"}, {.name = "b.txt", .data = "bbb"}});
  // Only the local headers and the central directory go into the file, so it ends right after the
  // central directory.
  const std::string zip = File("cut.zip", parts.locals + parts.central);
  // Extraction and listing alike refuse this file with status 2 unless --incomplete bad is given,
  // which then recovers both entries.
  Result r = Unpack({zip, "-d", "out"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Incomplete Zip File"), std::string::npos);
  r = Unpack({"-l", zip});
  EXPECT_EQ(r.status, 2);
  r = Unpack({zip, "-d", "out", "--incomplete", "bad"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Tree(folder_ / "out"), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST_F(UnpackTest, RecordSignaturesOfTheirOwn) {
  // Three signatures in the order central header, local header, end record. This is the order the
  // disc constants use below, and the order the --signatures list takes.
  const archive::testing::RecordSignatures own{0x11223344, 0x55667788, 0x99AABBCC};
  const std::string zip =
      File("own.zip", MakeZip({{.name = "a.txt", .data = "own"}}, "", "", false, own).All());
  // Without the option, the standard signatures find nothing and the run stops with status 2.
  const Result plain = Unpack({"-t", zip});
  EXPECT_EQ(plain.status, 2);
  EXPECT_NE(plain.err.find("no end record with the standard signature"), std::string::npos)
      << plain.err;
  // Hex digits are accepted with or without "0x" and in either case.
  const Result r = Unpack({"-t", zip, "--signatures", "11223344,0x55667788,99aabbcc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("OK        a.txt"), std::string::npos);

  // The disc launcher's archive: its own signatures are named.
  const archive::testing::RecordSignatures disc{launcher::kDiscCentralHeaderSignature,
                                                launcher::kDiscLocalHeaderSignature,
                                                launcher::kDiscEndRecordSignature};
  // The archive follows a prefix beginning with the ELF magic, so it sits at an offset inside a
  // larger file.
  const std::string launcher =
      File("extractor",
           "\x7f"
           "ELF launcher" +
               MakeZip({{.name = "a.txt", .data = "own"}}, "", "", false, disc).All());
  // With these signatures the run still fails with status 2, but the message spells out the
  // --signatures option to add.
  const Result hinted = Unpack({"-l", launcher});
  EXPECT_EQ(hinted.status, 2);
  EXPECT_NE(hinted.err.find("add --signatures 43444559,4C444559,45444559"), std::string::npos)
      << hinted.err;
  EXPECT_EQ(Unpack({"-l", launcher, "--signatures", "43444559,4C444559,45444559"}).status, 0);
}

TEST_F(UnpackTest, PathsLeadingOutsideAreSkipped) {
  REQUIRE_CORPUS();
  fs::create_directories(folder_ / "a" / "b");
  // The destination is given as an absolute path two levels deep, so a name climbing out of it
  // would land in a/ or above.
  const Result r =
      Unpack({Corpus("evil-dotdot-backslash.zip").string(), "-d", (folder_ / "a" / "b").string()});
  // Status 1: the bad entry is skipped and the run goes on.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("evil.txt: skipped: leads outside the destination"), std::string::npos)
      << r.err;
  // Nothing appears in a/ beside b/, so no part of the skipped entry was written.
  EXPECT_EQ(Tree(folder_ / "a"), (std::set<std::string>{"b/", "b/good.txt"}));
}

// Each failed entry says what happened, and names from the archive reach the terminal with
// their control characters escaped.
TEST_F(UnpackTest, FailuresSayWhatHappened) {
  struct Case {
    const char* what;
    EntrySpec entry;
    std::string message;
  };
  // uncompressed_size overrides the size declared for the data, so each case declares a size that
  // its data does not have.
  const std::vector<Case> cases = {
      {"cut short",
       {.name = "short.txt", .data = "abc", .uncompressed_size = 10},
       "short.txt: is shorter than its declared size"},
      {"too long",
       {.name = "long.txt", .data = "abcdefgh", .uncompressed_size = 3},
       "long.txt: is longer than its declared size"},
      {"control characters",
       {.name = "x\nOK        ../../etc/passwd\033[2J", .data = "abc", .uncompressed_size = 10},
       "x\\nOK        ../../etc/passwd\\033[2J: is shorter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = File("case.zip", MakeZip({c.entry}).All());
    // Testing and extracting must both report the same failure with status 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-t", zip}, {zip, "-d", "out"}}) {
      const Result r = Unpack(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("unpack: " + c.message), std::string::npos) << r.err;
      // The newline in the name is escaped, so no line of output can begin with an "OK" naming a
      // path outside.
      EXPECT_EQ(r.out.find("OK        .."), std::string::npos) << r.out;
      // The raw escape byte must not reach stderr; it appears as the four characters \033.
      EXPECT_EQ(r.err.find('\033'), std::string::npos);
    }
    // An entry that fails leaves at most its folders behind in out.
    for (const std::string& name : Tree(folder_ / "out"))
      EXPECT_TRUE(name.ends_with("/")) << "a failed entry leaves no file: " << name;
  }
  const Result listed =
      Unpack({"-l", File("names.zip", MakeZip({{.name = "a\tb\x7f.txt"}}).All())});
  EXPECT_EQ(listed.status, 0);
  // A tab becomes \t and the DEL byte its octal escape \177, in listings too.
  EXPECT_NE(listed.out.find("a\\tb\\177.txt"), std::string::npos) << listed.out;
}

// Files that are no archive, and archives whose entries share their bytes, end the run with
// exit 2; two records at one place are read by scanning, with a warning.
TEST_F(UnpackTest, ArchivesThatCannotBeRead) {
  const archive::testing::ZipParts plain =
      MakeZip({{.name = "a.txt", .data = "aaaa"}, {.name = "b.txt", .data = "bbbb"}});
  // Three archives are built from one: the original, one with a stretched compressed size, and one
  // whose two entries point at a single local header.
  archive::testing::ZipParts overlapping = plain;
  std::string size;
  archive::testing::Put32(size, static_cast<uint32_t>(plain.locals.size()));
  // Offset 20 of a central directory header is its compressed size field, and the first header
  // belongs to a.txt. The new value is the length of all local parts, so a.txt's data appears to
  // run to the end of the locals.
  overlapping.central.replace(20, 4, size);  // a.txt's data runs over b.txt's header
  archive::testing::ZipParts shared = plain;
  // Offset 42 of the last central header is b.txt's local header offset. Setting it to zero points
  // it at a.txt's local header, so both entries claim the same record.
  shared.central.replace(shared.central.rfind("PK\x01\x02") + 42, 4, std::string(4, '\0'));
  struct Case {
    const char* what;
    std::string path;
    int list_status;
    int test_status;
    std::string message;
  };
  // An empty file has no records at all. /dev/null exists but holds no ZIP data either.
  const std::vector<Case> cases = {
      {"empty file", File("empty.zip", ""), 2, 2, "empty.zip: is not a ZIP archive"},
      {"not a file", "/dev/null", 2, 2, "/dev/null: is not a ZIP archive"},
      {"overlapping entries", File("bomb.zip", overlapping.All()), 2, 2,
       "Entries a.txt and b.txt overlap (possible zip bomb)"},
      // The second record completes the first entry: its CRC fails.
      {"two records at one place", File("shared.zip", shared.All()), 0, 1,
       "warning: the entries were found by scanning the local headers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool testing : {false, true}) {
      // Listing and testing both run on every file. Only the shared-record case differs between
      // them, ending with 0 for listing and 1 for testing.
      const Result r = Unpack({testing ? "-t" : "-l", c.path});
      EXPECT_EQ(r.status, testing ? c.test_status : c.list_status) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace tools

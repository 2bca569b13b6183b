// mkdisc run as a program: the disc it writes read back by unpack with the launcher's
// signatures and, as a standard copy, by Info-ZIP; the data folder and splash; every refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>
#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/disc_signatures.h"
#include "tests/child_process.h"
#include "tests/temp_tree.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "tools/mkdisc/disc_content.h"
#include "tools/mkdisc/disc_staging.h"
#include "tools/mkdisc/elf_file.h"
#include "tools/mkdisc/portable_bundle.h"
#include "tools/mkdisc/source_file.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// Joins the YESARIA_BIN environment variable with the program name. When the variable is unset,
// the result is the bare program name.
std::string Bin(const std::string& program) {
  const char* bin = std::getenv("YESARIA_BIN");
  return (fs::path(bin ? bin : "") / program).string();
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream buffer then yields no characters.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads four little-endian bytes starting at `at`, working from the highest byte down. For
// example, bytes 01 02 03 04 give 0x04030201. The caller must keep at + 4 within the string.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Reads two little-endian bytes. For example, bytes 34 12 give 0x1234.
uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// Writes the value in place, in the byte order U32 reads. It overwrites existing bytes and never
// grows the string, so at + 4 must lie within it.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The disc with the standard signatures in place of the launcher's, walking the records from
// the end record: what Info-ZIP reads as a self-extracting archive.
std::string StandardCopy(std::string bytes) {
  // Takes the end record to be the fixed 22 bytes a ZIP end record has with no archive comment, so
  // the disc must end without a comment. The value is taken by copy, so the caller's bytes stay as
  // they were.
  const size_t end = bytes.size() - 22;
  EXPECT_EQ(U32(bytes, end), launcher::kDiscEndRecordSignature);
  PutU32(bytes, end, 0x06054B50);
  // Offset 16 of the end record holds where the central directory starts. It is used as an index
  // into the whole disc, so mkdisc must write offsets that count the launcher in front.
  size_t central = U32(bytes, end + 16);
  // Offset 10 holds the total number of entries, and each pass turns one central header and its
  // local header into the standard form. A failed EXPECT reports the problem and the walk goes on.
  for (uint16_t i = 0, count = U16(bytes, end + 10); i < count; ++i) {
    EXPECT_EQ(U32(bytes, central), launcher::kDiscCentralHeaderSignature);
    PutU32(bytes, central, 0x02014B50);
    // Offset 42 of a central header holds where that entry's local header starts.
    const size_t local = U32(bytes, central + 42);
    EXPECT_EQ(U32(bytes, local), launcher::kDiscLocalHeaderSignature);
    PutU32(bytes, local, 0x04034B50);
    // A central header is 46 fixed bytes followed by the name, extra field and comment, whose
    // lengths sit at offsets 28, 30 and 32. For example, a 10-byte name with no extra field or
    // comment moves the walk 56 bytes on.
    central += 46 + U16(bytes, central + 28) + U16(bytes, central + 30) + U16(bytes, central + 32);
  }
  return bytes;
}

// Lists only the folder's direct entries, sorted by byte value so that ElementsAre does not depend
// on directory order. Capitals sort first, so "Yesaria" comes before "extractor".
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Mkdisc : public testing::Test {
 public:
  Mkdisc() {
    fs::create_directories(content);
    // Uses exactly 4000 bytes, so a test can check that the disc begins with these bytes
    // unchanged.
    std::ofstream(launcher_file) << std::string(4000, 'L');  // what stands for the launcher
  }

  // Creates missing parent folders, which is how a name such as "sub/x.txt" makes a subfolder. The
  // mode is passed as raw permission bits.
  void Content(const std::string& name, const std::string& text, int mode = 0644) const {
    fs::create_directories((content / name).parent_path());
    std::ofstream(content / name, std::ios::binary) << text;
    fs::permissions(content / name, static_cast<fs::perms>(mode));
  }

  // A content folder the launcher can work with.
  void GoodContent() const {
    // Uses CRLF line ends and names the other two files. The three files made here are the whole
    // content folder unless a test adds more.
    Content("clist.dat", "MSCOMCTL.OCX\r\nVIEWER.UZY\r\n");
    // The script is 22 bytes long, which is the size zipinfo is expected to show.
    Content("VIEWER.UZY", "#!/bin/sh\necho viewer\n", 0755);
    // The 3-byte file with mode 0600 is what zipinfo must show as -rw-------.
    Content("MSCOMCTL.OCX", "ocx", 0600);
  }

  // The launcher, content and out options are always given. Extra arguments go after them.
  tests::ProcessResult Run(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments = {Bin("mkdisc"), "--launcher",     launcher_file.string(),
                                          "--content",   content.string(), "--out",
                                          out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return tests::RunChild(arguments, tree.root());
  }

  // Hands unpack the launcher's three signatures as a comma list, so it reads the disc in place of
  // the standard signatures.
  tests::ProcessResult Unpack(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {Bin("unpack"), "--signatures", "43444559,4C444559,45444559"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tests::RunChild(all, tree.root());
  }

  // The tree is declared first, so it is built before the paths below it that are taken from it.
  tests::TempTree tree;
  fs::path content = tree.Path("content");
  fs::path out = tree.Path("disc");
  fs::path launcher_file = tree.Path("launcher");
};

TEST_F(Mkdisc, WritesTheLauncherFollowedByItsArchive) {
  // Adds three files to the three of GoodContent, making the six entries the test expects.
  GoodContent();
  std::string text;
  // Writes 2000 lines drawn from 50 distinct texts, so Deflate shrinks the file and the listing
  // shows Deflate.
  for (int i = 0; i < 2000; ++i)
    text += "line " + std::to_string(i % 50) + " of a text that deflates well\n";
  Content("README.TXT", text);
  std::string noise;
  // Each step of this linear congruential sequence adds its top byte. That makes exactly 20000
  // bytes that do not compress, so mkdisc keeps the file Stored at its full size.
  for (uint32_t x = 7; noise.size() < 20000; x = x * 1103515245 + 12345)
    noise += static_cast<char>(x >> 24);
  Content("NOISE.BIN", noise);
  Content("R\xC3\x89SUM\xC3\x89.TXT", "accents");  // a UTF-8 name
  // A date with odd seconds keeps two-second steps: 2001-02-03 04:05:07 local time.
  std::tm local{};
  // tm_year counts years from 1900, so 101 is 2001, and tm_mon counts from zero, so 1 is February.
  // Setting tm_isdst to -1 lets mktime decide daylight saving itself.
  local.tm_year = 101, local.tm_mon = 1, local.tm_mday = 3;
  local.tm_hour = 4, local.tm_min = 5, local.tm_sec = 7, local.tm_isdst = -1;
  const std::time_t dated = std::mktime(&local);
  // Sets both the access time and the modification time to the chosen date.
  const utimbuf times{dated, dated};
  utime((content / "MSCOMCTL.OCX").c_str(), &times);

  const tests::ProcessResult run = Run();
  ASSERT_EQ(run.status, 0) << run.err;
  // With no --name given, the disc is written under the name extractor.
  const fs::path disc = out / "extractor";
  struct stat st;
  ASSERT_EQ(stat(disc.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  const std::string bytes = Read(disc);
  EXPECT_EQ(bytes.substr(0, 4000), std::string(4000, 'L'));
  EXPECT_THAT(Names(out), testing::ElementsAre("extractor"));  // no temporary file left

  // The launcher's reader takes it; standard tools do not.
  const tests::ProcessResult test = Unpack({"-t", disc.string()});
  EXPECT_EQ(test.status, 0) << test.out << test.err;
  // Six entries: clist.dat, VIEWER.UZY, MSCOMCTL.OCX, README.TXT, NOISE.BIN and the file with the
  // UTF-8 name.
  EXPECT_THAT(test.out, HasSubstr("6 entries tested, 6 good, 0 failed"));
  const tests::ProcessResult list = Unpack({"-l", disc.string()});
  EXPECT_THAT(list.out, testing::ContainsRegex("Deflate .* README.TXT"));
  EXPECT_THAT(list.out, testing::ContainsRegex("20000  Stored +20000 .* NOISE.BIN"));
  // The listing shows 04:05:06, one second earlier than the time set, because the stored time
  // keeps only even seconds.
  EXPECT_THAT(list.out, testing::ContainsRegex("2001-02-03  04:05:06 .* MSCOMCTL.OCX"));
  // Standard unzip finds none of its own signatures in the disc, so it fails with a nonzero
  // status.
  EXPECT_NE(tests::RunChild({"unzip", "-tq", disc.string()}, tree.root()).status, 0);

  // With the standard signatures, Info-ZIP reads every entry, with the Unix modes and dates.
  const fs::path standard = tree.Path("standard.zip");
  std::ofstream(standard, std::ios::binary) << StandardCopy(bytes);
  const tests::ProcessResult info = tests::RunChild({"zipinfo", standard.string()}, tree.root());
  // "2.0 unx" means the entries are marked as made on Unix, which is what lets Info-ZIP restore
  // the mode bits.
  EXPECT_THAT(info.out, testing::ContainsRegex("-rwxr-xr-x  2.0 unx +22 .* VIEWER.UZY"));
  EXPECT_THAT(info.out, testing::ContainsRegex("-rw-------  2.0 unx +3 .* MSCOMCTL.OCX"));
  const fs::path unzipped = tree.Path("unzipped");
  const tests::ProcessResult unzip =
      tests::RunChild({"unzip", "-q", standard.string(), "-d", unzipped.string()}, tree.root());
  EXPECT_EQ(unzip.status, 0) << unzip.err;
  // Compares every content file byte for byte, including clist.dat and the file with the UTF-8
  // name.
  for (const std::string& name : Names(content))
    EXPECT_EQ(Read(unzipped / name), Read(content / name)) << name;
  ASSERT_EQ(stat((unzipped / "VIEWER.UZY").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((unzipped / "MSCOMCTL.OCX").c_str(), &st), 0);
  // The odd second is lost to the two-second step, so the restored time is one second before the
  // one set.
  EXPECT_EQ(st.st_mtime, dated - 1);
}

TEST_F(Mkdisc, NameDataFolderAndSplash) {
  GoodContent();
  fs::create_directories(tree.Path("data/yesaria"));
  std::ofstream(tree.Path("data/Moldbase.mdb")) << "mdb";
  std::ofstream(tree.Path("data/yesaria/1.jpg")) << "jpg";
  std::ofstream(tree.Path("splash.bmp")) << "BM a picture";
  // A Yesaria folder with old.txt left from an earlier build shows whether the data folder is
  // replaced or merged.
  fs::create_directories(out / "Yesaria");
  std::ofstream(out / "Yesaria" / "old.txt") << "from an earlier build";
  // --name renames the launcher, --data is copied to Yesaria and --splash is copied as wait.bmp.
  // --no-check is needed because this data folder holds none of what the viewer's checks look for.
  const tests::ProcessResult run = Run({"--name", "SETUP.EXE", "--data", tree.Path("data"),
                                        "--splash", tree.Path("splash.bmp"), "--no-check"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(out / "SETUP.EXE"));
  EXPECT_EQ(Read(out / "Yesaria" / "Moldbase.mdb"), "mdb");
  EXPECT_EQ(Read(out / "Yesaria" / "yesaria" / "1.jpg"), "jpg");
  EXPECT_FALSE(fs::exists(out / "Yesaria" / "old.txt"));  // replaced, not merged
  EXPECT_EQ(Read(out / "wait.bmp"), "BM a picture");
  // In byte order, the capital letters of SETUP.EXE and Yesaria sort before wait.bmp.
  EXPECT_THAT(Names(out), testing::ElementsAre("SETUP.EXE", "Yesaria", "wait.bmp"));
}

TEST_F(Mkdisc, RefusesWhatTheLauncherCouldNotInstall) {
  struct Case {
    const char* what;
    std::function<void(const Mkdisc&)> prepare;
    std::string message;
    // Only the splash case sets extras. Its empty second element is filled with the splash path in
    // the loop.
    std::vector<std::string> extra = {};
  };
  const Case cases[] = {
      {"no clist.dat", [](const Mkdisc& t) { fs::remove(t.content / "clist.dat"); },
       "the content folder holds no clist.dat"},
      {"a folder part",
       [](const Mkdisc& t) { t.Content("clist.dat", "MSCOMCTL.OCX\r\nsub\\X.DLL\r\n"); },
       "clist.dat line 2 \"sub\\X.DLL\" has a folder part"},
      {"..", [](const Mkdisc& t) { t.Content("clist.dat", "..\r\n"); },
       "clist.dat line 1 \"..\" names the folder's parent"},
      {"an empty line", [](const Mkdisc& t) { t.Content("clist.dat", "VIEWER.UZY\r\n\r\nX\r\n"); },
       "clist.dat line 2 \"\" is empty"},
      {"a line naming no file", [](const Mkdisc& t) { t.Content("clist.dat", "MISSING.DLL\n"); },
       "clist.dat line 1 \"MISSING.DLL\" names no file of the content folder"},
      {"names differing in case", [](const Mkdisc& t) { t.Content("mscomctl.ocx", "other"); },
       "MSCOMCTL.OCX and mscomctl.ocx differ only in case"},
      {"a subfolder", [](const Mkdisc& t) { t.Content("sub/x.txt", "x"); },
       "the content folder holds a folder, sub"},
      {"no viewer",
       [](const Mkdisc& t) {
         // Once the viewer is gone, clist.dat is rewritten so that it names no missing file.
         // Otherwise the refusal would be "names no file" and not "no viewer".
         fs::remove(t.content / "VIEWER.UZY");
         t.Content("clist.dat", "MSCOMCTL.OCX\n");
       },
       "the content folder holds no viewer"},
      {"a file of 4 GiB",
       [](const Mkdisc& t) {
         // The file starts empty and is then set to 2^32 bytes, exactly 4 GiB. Being sparse, it
         // takes almost no disk space, and it is the smallest size the refusal must catch.
         std::ofstream(t.content / "BIG.BIN").close();
         fs::resize_file(t.content / "BIG.BIN", std::uint64_t{1} << 32);  // sparse
       },
       "BIG.BIN is 4 GiB or larger"},
      {"a name Windows cannot hold", [](const Mkdisc& t) { t.Content("a:b.txt", "x"); },
       "the name a:b.txt holds a character Windows file names cannot hold"},
      {"a splash that is no BMP",
       [](const Mkdisc& t) { std::ofstream(t.tree.Path("splash.png")) << "\x89PNG"; },
       "is no BMP picture",
       {"--splash", ""}},
  };
  // An earlier disc stays as it was.
  fs::create_directories(out);
  // Each refusal must leave this earlier disc untouched.
  std::ofstream(out / "extractor") << "earlier disc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from good content, so no case sees what an earlier case did.
    fs::remove_all(content);
    GoodContent();
    c.prepare(*this);
    std::vector<std::string> extra = c.extra;
    // Any case with extras must put the splash path second.
    if (!extra.empty()) extra[1] = tree.Path("splash.png");
    const tests::ProcessResult run = Run(extra);
    // Status 1 marks a refusal of the input, as distinct from status 2 for a usage error.
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(Read(out / "extractor"), "earlier disc");
    // Nothing else may remain in the disc folder, not even a temporary file.
    EXPECT_THAT(Names(out), testing::ElementsAre("extractor"));
  }
}

TEST_F(Mkdisc, UsageErrors) {
  GoodContent();
  // In order, the cases are: no arguments, no --launcher, a --name with a folder part, an unknown
  // option, --launcher with no value, a label with no image, a label with lowercase letters and a
  // space, a label of 33 letters (one more than an ISO 9660 volume identifier holds), and an image
  // inside the disc folder.
  const std::vector<std::vector<std::string>> cases = {
      {Bin("mkdisc")},
      {Bin("mkdisc"), "--content", content.string(), "--out", out.string()},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--name", "sub/x"},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--bogus", "1"},
      {Bin("mkdisc"), "--launcher"},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--label", "DISC"},  // a label without an image
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--iso", tree.Path("d.iso"), "--label", "Mi disco"},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--iso", tree.Path("d.iso"), "--label", std::string(33, 'A')},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--iso", (out / "sub" / "d.iso").string()},  // inside what it holds
  };
  for (const auto& arguments : cases) {
    const tests::ProcessResult run = tests::RunChild(arguments, tree.root());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
    EXPECT_THAT(run.err, HasSubstr("(see mkdisc --help)"));
  }
  // A usage error must stop mkdisc before it creates even the disc folder.
  EXPECT_FALSE(fs::exists(out));
}

// A picture of a few pixels in `format` ("JPG", "PNG").
std::string Picture(const char* format) {
  // A 16 by 12 gray image, encoded by Qt's writer for the given format. If saving fails, the
  // result is an empty string. The copy check of 013b.JPG compares two separate calls, so the same
  // format must give the same bytes each time.
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A data folder the viewer reads whole: the database, the title pictures, the documents and
// photographs. Piece 012 has none of its own but shows those of 0120, piece 014 has none at
// all, and a photograph belongs to no piece.
void GoodData(const tests::TempTree& tree) {
  // The catalogue has group 01 with pieces 000, 012, 0120, 013 and 014, and leaves the last two
  // columns empty.
  const tools::Catalogue catalogue = tools::ReadCatalogue(
      "grupo,num,Titulo,medidas,precio\n01,000,Relieves,,\n01,012,Relieve,,\n"
      "01,0120,Medallón,,\n01,013,Friso,,\n01,014,Máscara,,\n");
  tree.File("data/Moldbase.mdb", tools::jet4::WriteDatabase(catalogue.tables, 45000));
  // 0120.jpg serves both 012 and 0120, 013 has two photographs (one with an uppercase extension),
  // and 099.jpg matches no piece.
  for (const char* name : {"sello.jpg", "sello3.jpg", "yesaria/0120.jpg", "yesaria/013.jpg",
                           "yesaria/013b.JPG", "yesaria/099.jpg"})
    tree.File(std::string("data/") + name, Picture("JPG"));
  // Each document starts with {\rtf1, which the case "a document that is no RTF" drops.
  for (const char* name :
       {"nombre.rtf", "creditos.rtf", "doc1.rtf", "doc2.rtf", "doc3.rtf", "doc4.rtf"})
    tree.File(std::string("data/Creditos/") + name, "{\\rtf1\\ansi texto}");
}

TEST_F(Mkdisc, ChecksWhatTheViewerReadsInTheDataFolder) {
  GoodContent();
  GoodData(tree);
  // Without --no-check the data is checked, and this good data passes with warnings only.
  const tests::ProcessResult good = Run({"--data", tree.Path("data")});
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_THAT(good.err, HasSubstr("warning: yesaria/0120.jpg shows on the pages of 012 and 0120"));
  EXPECT_THAT(good.err, HasSubstr("warning: yesaria/099.jpg is the photograph of no piece"));
  EXPECT_THAT(good.err, HasSubstr("warning: piece 01 014 has no photograph in yesaria/"));
  EXPECT_THAT(good.err, testing::Not(HasSubstr("error")));
  // The photograph with the uppercase extension is copied byte for byte under its own name.
  EXPECT_EQ(Read(out / "Yesaria" / "yesaria" / "013b.JPG"), Picture("JPG"));

  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string message;
  };
  // Only the first of the catalogue's tables. The case "no order table" writes it alone.
  const tools::jet4::Table no_orders = tools::CatalogueTables()[0];
  const Case cases[] = {
      {"no database", [&] { fs::remove(tree.Path("data/Moldbase.mdb")); },
       "error: the data folder holds no Moldbase.mdb"},
      {"no order table",
       [&] { tree.File("data/Moldbase.mdb", tools::jet4::WriteDatabase({no_orders}, 45000)); },
       "error: Moldbase.mdb: "},
      {"a column missing",
       [&] {
         // Dropping the last column must make the refusal name precio as the column the record
         // source lacks.
         tools::jet4::Table table = tools::CatalogueTables()[0];
         table.columns.pop_back();
         tree.File("data/Moldbase.mdb",
                   tools::jet4::WriteDatabase({table, tools::CatalogueTables()[1]}, 45000));
       },
       "error: Moldbase.mdb: the record source \"Select * from catalogo order by grupo,num\" "
       "gives no column precio"},
      {"a PNG under a JPEG name", [&] { tree.File("data/yesaria/013.jpg", Picture("PNG")); },
       "error: yesaria/013.jpg is a PNG picture under a JPEG name"},
      {"a JPEG cut short", [&] { tree.File("data/sello3.jpg", Picture("JPG").substr(0, 20)); },
       "error: sello3.jpg is a JPEG picture whose header the viewer cannot read"},
      {"no title picture", [&] { fs::remove(tree.Path("data/sello.jpg")); },
       "error: sello.jpg is missing from the data folder"},
      {"no document", [&] { fs::remove(tree.Path("data/Creditos/doc3.rtf")); },
       "error: Creditos/doc3.rtf is missing from the data folder"},
      {"a document that is no RTF", [&] { tree.File("data/Creditos/nombre.rtf", "texto"); },
       "error: Creditos/nombre.rtf is no RTF document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The --no-check run at the end of the previous case made the disc folder, so it must be
    // removed before this case is refused.
    fs::remove_all(out);
    fs::remove_all(tree.Path("data"));
    GoodData(tree);
    c.spoil();
    const tests::ProcessResult refused = Run({"--data", tree.Path("data")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr(c.message));
    // A failed check must write nothing, not even the disc folder.
    EXPECT_THAT(refused.err, HasSubstr("nothing was written"));
    EXPECT_FALSE(fs::exists(out));
    // Told not to check, mkdisc makes the disc all the same.
    EXPECT_EQ(Run({"--data", tree.Path("data"), "--no-check"}).status, 0);
  }
}

// Links are refused by name in both folders, whatever they point at, and so is what is neither
// a folder nor a file; the earlier disc stays and nothing of the attempt is left.
TEST_F(Mkdisc, RefusesLinksAndSpecialFiles) {
  // This file lies outside both folders, as the target for the links.
  tree.File("private/secret.txt", "the maker's own");
  tree.File("data/Moldbase.mdb", "mdb");
  fs::create_directories(out);
  // The earlier disc must stay as it was after each refusal.
  std::ofstream(out / "extractor") << "earlier disc";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"a link in the content folder, named nowhere",
       [&] { fs::create_symlink(tree.Path("private/secret.txt"), content / "shadow.txt"); },
       "the content folder holds symbolic links, which mkdisc does not follow: shadow.txt"},
      {"links to a file and a folder outside the data folder",
       [&] {
         // Both a file link and a folder link are made. The message lists their names sorted,
         // capital C first.
         fs::create_symlink(tree.Path("private/secret.txt"), tree.Path("data/sello.jpg"));
         fs::create_directory_symlink(tree.Path("private"), tree.Path("data/Creditos"));
       },
       "the data folder holds symbolic links, which mkdisc does not follow: Creditos and "
       "sello.jpg"},
      {"a link loop", [&] { fs::create_symlink("loop", tree.Path("data/loop")); },
       "symbolic links, which mkdisc does not follow: loop"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(tree.Path("data/pipe").c_str(), 0644), 0); },
       "the data folder holds what is neither a folder nor a regular file: pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all removes the links in the content folder, not their targets.
    fs::remove_all(content);
    GoodContent();
    // fs::remove deletes a link itself, so private/ survives for later cases. A name that is
    // absent is simply passed over.
    for (const char* name : {"sello.jpg", "Creditos", "loop", "pipe"})
      fs::remove(tree.Path("data/") + name);
    c.prepare();
    const tests::ProcessResult run = Run({"--data", tree.Path("data")});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(Read(out / "extractor"), "earlier disc");
    EXPECT_THAT(Names(out), testing::ElementsAre("extractor"));
  }
}

TEST_F(Mkdisc, WarnsOfContentThatClistDoesNotName) {
  GoodContent();
  // LEEME.TXT is left out of clist.dat, which draws a warning but no refusal.
  Content("LEEME.TXT", "not installed");
  const tests::ProcessResult run = Run();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("warning: LEEME.TXT in the content folder is not named in "
                                 "clist.dat"));
  // MSCOMCTL.OCX is named in clist.dat, so no warning may mention it.
  EXPECT_THAT(run.err, testing::Not(HasSubstr("MSCOMCTL.OCX")));
}

// A file read for the disc must end as it was examined: not grown, shrunk, touched or
// replaced by a link.
TEST(SourceFile, RefusesAFileThatChangedAfterItWasExamined) {
  tests::TempTree tree;
  const fs::path file = tree.Path("file.bin");
  struct Case {
    const char* what;
    std::function<void()> change;
    // Every case is expected to be refused unless it says otherwise.
    bool refused = true;
  };
  const Case cases[] = {
      {"unchanged", [] {}, false},
      {"grown", [&] { std::ofstream(file, std::ios::app) << "more"; }},
      {"shrunk", [&] { fs::resize_file(file, 10); }},
      {"touched",
       [&] {
         // UTIME_OMIT keeps the access time and changes only the modification time, so size and
         // content stay the same and only the stamp can show the change.
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
         utimensat(AT_FDCWD, file.c_str(), times, 0);
       }},
      {"replaced by a link",
       [&] {
         // The link points at a file of the same size and bytes, so only the link itself differs
         // from what was examined.
         tree.File("other.bin", std::string(100000, 'x'));
         fs::remove(file);
         fs::create_symlink(tree.Path("other.bin"), file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds the file before taking its stamp. Removing it first also clears a link
    // left by the previous case.
    fs::remove(file);
    tree.File("file.bin", std::string(100000, 'x'));
    // The stamp is taken before the change, as mkdisc examines a file before reading it.
    const tools::FileStamp stamp = tools::StampOf(file);
    c.change();
    // Reads 4096-byte chunks until Read returns 0, so 100000 bytes take 24 full chunks and then
    // 1696 bytes. A refusal thrown either on opening or while reading lands inside the lambda,
    // where EXPECT_THROW catches it.
    auto read_all = [&] {
      tools::SourceFile source(file, stamp);
      unsigned char buffer[4096];
      std::size_t total = 0;
      while (const std::size_t got = source.Read(buffer, sizeof buffer))
        total += got;
      return total;
    };
    if (c.refused) {
      EXPECT_THROW(read_all(), tools::DiscError);
    } else {
      EXPECT_EQ(read_all(), 100000u);
    }
  }
}

// The disc folder changes only on Commit: then files and folders of the staging folder replace
// those of the same name, and what else the disc folder holds stays.
TEST(DiscStaging, ReplacesEntriesOnlyOnCommit) {
  tests::TempTree tree;
  const fs::path disc = tree.Path("disc");
  // These three entries stand for the earlier disc. notes.txt has no counterpart in the staging
  // folder.
  tree.File("disc/extractor", "earlier");
  tree.File("disc/Yesaria/old.txt", "earlier");
  tree.File("disc/notes.txt", "the maker's");
  // Writes a new extractor and a Yesaria folder holding only new.txt into the staging folder.
  auto stage = [&](tools::DiscStaging& staging) {
    std::ofstream(staging.Path() / "extractor") << "new";
    fs::create_directory(staging.Path() / "Yesaria");
    std::ofstream(staging.Path() / "Yesaria" / "new.txt") << "new";
  };
  {
    // The staging object goes out of scope without Commit, which must leave the disc folder
    // exactly as it was.
    tools::DiscStaging staging(disc);
    stage(staging);
  }
  EXPECT_THAT(Names(disc), testing::ElementsAre("Yesaria", "extractor", "notes.txt"));
  EXPECT_EQ(Read(disc / "extractor"), "earlier");
  EXPECT_THAT(Names(disc / "Yesaria"), testing::ElementsAre("old.txt"));
  {
    tools::DiscStaging staging(disc);
    stage(staging);
    // After Commit, the staged Yesaria replaces the old one whole, so old.txt is gone while
    // notes.txt stays.
    staging.Commit();
  }
  EXPECT_THAT(Names(disc), testing::ElementsAre("Yesaria", "extractor", "notes.txt"));
  EXPECT_EQ(Read(disc / "extractor"), "new");
  EXPECT_THAT(Names(disc / "Yesaria"), testing::ElementsAre("new.txt"));

  // A disc folder that the attempt made goes again when it fails.
  { tools::DiscStaging staging(tree.Path("fresh/disc")); }
  EXPECT_FALSE(fs::exists(tree.Path("fresh/disc")));
}

// Section names of an ELF file, as readelf lists them.
std::string Sections(const fs::path& file) {
  // --wide keeps each section on one line. Only standard output is returned.
  return tests::RunChild({"readelf", "-S", "--wide", file.string()}, fs::temp_directory_path()).out;
}

TEST_F(Mkdisc, PortableDiscCarriesEveryLibraryItsProgramsNeedButTheSystemOnes) {
  Content("clist.dat", "VIEWER.UZY\r\n");
  // The real viewer program, copied in so the disc has real library needs to satisfy.
  fs::copy_file(Bin("yesaria"), content / "VIEWER.UZY");
  const fs::path iso = tree.Path("disc.iso");
  // The real launcher is used, since only it has the run path that --portable requires.
  const tests::ProcessResult run = tests::RunChild(
      {Bin("mkdisc"), "--portable", "--iso", iso.string(), "--label", "CATALOGO_2", "--launcher",
       Bin("extractor"), "--content", content.string(), "--out", out.string()},
      tree.root());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("disc size: "));

  // Every library that the launcher, the viewer, the plugins and the carried libraries ask for
  // is on the disc, unless the customer's machine provides it.
  const fs::path lib = out / "lib";
  // Checks the stripped launcher on the disc, the viewer as given, and every file under lib,
  // plugins included, so that the needs of carried libraries are covered too.
  std::vector<fs::path> objects = {out / "extractor", content / "VIEWER.UZY"};
  for (const auto& entry : fs::recursive_directory_iterator(lib))
    if (entry.is_regular_file()) objects.push_back(entry.path());
  for (const char* plugin :
       {"platforms/libqxcb.so", "platforms/libqoffscreen.so", "imageformats/libqjpeg.so"})
    EXPECT_TRUE(fs::is_regular_file(lib / "plugins" / plugin)) << plugin;
  for (const fs::path& object : objects) {
    const std::optional<tools::ElfDynamic> dynamic = tools::ReadElfDynamic(object);
    ASSERT_TRUE(dynamic) << object;
    for (const std::string& name : dynamic->needed)
      EXPECT_TRUE(tools::ExcludedLibrary(name) != fs::exists(lib / name))
          << object << " needs " << name;
  }
  // The launcher finds its libraries beside it through its run path.
  const std::string loaded =
      tests::RunChild({"ldd", (out / "extractor").string()}, tree.root()).out;
  // ldd resolving these names to paths inside lib shows that the run path finds them.
  EXPECT_THAT(loaded, HasSubstr((lib / "libQt6Widgets.so.6").string()));
  EXPECT_THAT(loaded, HasSubstr((lib / "libacl.so.1").string()));

  // The programs on the disc carry no debug data; the ones they were made from do.
  ASSERT_THAT(Sections(Bin("extractor")), HasSubstr(".debug_info"));
  EXPECT_THAT(Sections(out / "extractor"), Not(HasSubstr(".debug_info")));
  const fs::path unpacked = tree.Path("unpacked");
  fs::create_directories(unpacked);
  // The viewer is unpacked from the disc to check the copy that was stored in it.
  ASSERT_EQ(Unpack({"-d", unpacked.string(), (out / "extractor").string()}).status, 0);
  EXPECT_THAT(Sections(unpacked / "VIEWER.UZY"), Not(HasSubstr(".debug_info")));

  // The image: its label, and the autorun file beside the launcher.
  const std::string volume =
      tests::RunChild({"xorriso", "-indev", iso.string(), "-pvd_info"}, tree.root()).out;
  EXPECT_THAT(volume, HasSubstr("Volume Id    : CATALOGO_2"));
  // The autorun file must be executable for other users too.
  EXPECT_NE(fs::status(out / "autorun").permissions() & fs::perms::others_exec, fs::perms::none);

  // Made again as a plain disc, the folder keeps nothing of the portable one.
  ASSERT_EQ(tests::RunChild({Bin("mkdisc"), "--launcher", Bin("extractor"), "--content",
                             content.string(), "--out", out.string()},
                            tree.root())
                .status,
            0);
  // The rebuild must remove lib and autorun. The image lies outside the disc folder, so it is not
  // listed here.
  EXPECT_THAT(Names(out), testing::ElementsAre("extractor"));
}

TEST_F(Mkdisc, PortableDiscNeedsTheLauncherBuiltForIt) {
  GoodContent();
  // A program without the run path $ORIGIN/lib would not find the disc's libraries.
  const tests::ProcessResult run =
      tests::RunChild({Bin("mkdisc"), "--portable", "--launcher", Bin("mkdisc"), "--content",
                       content.string(), "--out", out.string()},
                      tree.root());
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("has no run path $ORIGIN/lib"));
  // The refusal comes before the launcher is written.
  EXPECT_FALSE(fs::exists(out / "extractor"));
}

TEST(PortableBundle, LeavesTheCLibraryGraphicsX11AndFontsToTheMachine) {
  // Each name is paired with whether it is left to the customer's machine (true) or carried on the
  // disc (false).
  const std::vector<std::pair<std::string, bool>> cases = {
      {"libc.so.6", true},          {"ld-linux-x86-64.so.2", true}, {"libm.so.6", true},
      {"libpthread.so.0", true},    {"libdl.so.2", true},           {"librt.so.1", true},
      {"libGL.so.1", true},         {"libEGL.so.1", true},          {"libGLX.so.0", true},
      {"libX11.so.6", true},        {"libX11-xcb.so.1", true},      {"libxcb.so.1", true},
      {"libxcb-shm.so.0", true},    {"libSM.so.6", true},           {"libfontconfig.so.1", true},
      {"libfreetype.so.6", true},   {"libxcb-icccm.so.4", false},   {"libxcb-cursor.so.0", false},
      {"libQt6Core.so.6", false},   {"libstdc++.so.6", false},      {"libgcc_s.so.1", false},
      {"libxkbcommon.so.0", false}, {"libz.so.1", false},           {"libmdb.so.3", false},
      {"libcap.so.2", false},       {"libmd4c.so.0", false},        {"libdbus-1.so.3", false},
  };
  for (const auto& [name, excluded] : cases)
    EXPECT_EQ(tools::ExcludedLibrary(name), excluded) << name;
}

TEST(ElfFile, ReadsTheNeedsOfProgramsAndRefusesDamagedOnes) {
  tests::TempTree tree;
  const std::optional<tools::ElfDynamic> launcher = tools::ReadElfDynamic(Bin("extractor"));
  ASSERT_TRUE(launcher);
  // A built program must show both a Qt library and the C library among its needs.
  EXPECT_THAT(launcher->needed, testing::Contains("libQt6Widgets.so.6"));
  EXPECT_THAT(launcher->needed, testing::Contains("libc.so.6"));
  EXPECT_EQ(launcher->rpath, "$ORIGIN/lib");

  std::ofstream(tree.Path("text"), std::ios::binary) << "#!/bin/sh\necho\n";
  // A file that is no ELF program and a missing file both give an empty result, not an exception.
  EXPECT_FALSE(tools::ReadElfDynamic(tree.Path("text")));
  EXPECT_FALSE(tools::ReadElfDynamic(tree.Path("missing")));
  // The headers of a program without the rest of it: its program headers lie past the end.
  std::ofstream(tree.Path("cut"), std::ios::binary) << Read(Bin("extractor")).substr(0, 80);
  EXPECT_THROW(tools::ReadElfDynamic(tree.Path("cut")), tools::DiscError);
}

}  // namespace

// mkdisc run as a program: the disc it writes read back by unpack with the launcher's
// signatures and, as a standard copy, by Info-ZIP; the data folder and splash; every refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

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

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::string Bin(const std::string& program) {
  const char* bin = std::getenv("YESARIA_BIN");
  return (fs::path(bin ? bin : "") / program).string();
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

uint16_t U16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The disc with the standard signatures in place of the launcher's, walking the records from
// the end record: what Info-ZIP reads as a self-extracting archive.
std::string StandardCopy(std::string bytes) {
  const size_t end = bytes.size() - 22;
  EXPECT_EQ(U32(bytes, end), launcher::kDiscEndRecordSignature);
  PutU32(bytes, end, 0x06054B50);
  size_t central = U32(bytes, end + 16);
  for (uint16_t i = 0, count = U16(bytes, end + 10); i < count; ++i) {
    EXPECT_EQ(U32(bytes, central), launcher::kDiscCentralHeaderSignature);
    PutU32(bytes, central, 0x02014B50);
    const size_t local = U32(bytes, central + 42);
    EXPECT_EQ(U32(bytes, local), launcher::kDiscLocalHeaderSignature);
    PutU32(bytes, local, 0x04034B50);
    central += 46 + U16(bytes, central + 28) + U16(bytes, central + 30) + U16(bytes, central + 32);
  }
  return bytes;
}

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
    std::ofstream(launcher_file) << std::string(4000, 'L');  // what stands for the launcher
  }

  void Content(const std::string& name, const std::string& text, int mode = 0644) const {
    fs::create_directories((content / name).parent_path());
    std::ofstream(content / name, std::ios::binary) << text;
    fs::permissions(content / name, static_cast<fs::perms>(mode));
  }

  // A content folder the launcher can work with.
  void GoodContent() const {
    Content("clist.dat", "MSCOMCTL.OCX\r\nVIEWER.UZY\r\n");
    Content("VIEWER.UZY", "#!/bin/sh\necho viewer\n", 0755);
    Content("MSCOMCTL.OCX", "ocx", 0600);
  }

  tests::ProcessResult Run(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments = {Bin("mkdisc"), "--launcher",     launcher_file.string(),
                                          "--content",   content.string(), "--out",
                                          out.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return tests::RunChild(arguments, tree.root());
  }

  tests::ProcessResult Unpack(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {Bin("unpack"), "--signatures", "43444559,4C444559,45444559"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tests::RunChild(all, tree.root());
  }

  tests::TempTree tree;
  fs::path content = tree.Path("content");
  fs::path out = tree.Path("disc");
  fs::path launcher_file = tree.Path("launcher");
};

TEST_F(Mkdisc, WritesTheLauncherFollowedByItsArchive) {
  GoodContent();
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "line " + std::to_string(i % 50) + " of a text that deflates well\n";
  Content("README.TXT", text);
  std::string noise;
  for (uint32_t x = 7; noise.size() < 20000; x = x * 1103515245 + 12345)
    noise += static_cast<char>(x >> 24);
  Content("NOISE.BIN", noise);
  Content("R\xC3\x89SUM\xC3\x89.TXT", "accents");  // a UTF-8 name
  // A date with odd seconds keeps two-second steps: 2001-02-03 04:05:07 local time.
  std::tm local{};
  local.tm_year = 101, local.tm_mon = 1, local.tm_mday = 3;
  local.tm_hour = 4, local.tm_min = 5, local.tm_sec = 7, local.tm_isdst = -1;
  const std::time_t dated = std::mktime(&local);
  const utimbuf times{dated, dated};
  utime((content / "MSCOMCTL.OCX").c_str(), &times);

  const tests::ProcessResult run = Run();
  ASSERT_EQ(run.status, 0) << run.err;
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
  EXPECT_THAT(test.out, HasSubstr("6 entries tested, 6 good, 0 failed"));
  const tests::ProcessResult list = Unpack({"-l", disc.string()});
  EXPECT_THAT(list.out, testing::ContainsRegex("Deflate .* README.TXT"));
  EXPECT_THAT(list.out, testing::ContainsRegex("20000  Stored +20000 .* NOISE.BIN"));
  EXPECT_THAT(list.out, testing::ContainsRegex("2001-02-03  04:05:06 .* MSCOMCTL.OCX"));
  EXPECT_NE(tests::RunChild({"unzip", "-tq", disc.string()}, tree.root()).status, 0);

  // With the standard signatures, Info-ZIP reads every entry, with the Unix modes and dates.
  const fs::path standard = tree.Path("standard.zip");
  std::ofstream(standard, std::ios::binary) << StandardCopy(bytes);
  const tests::ProcessResult info = tests::RunChild({"zipinfo", standard.string()}, tree.root());
  EXPECT_THAT(info.out, testing::ContainsRegex("-rwxr-xr-x  2.0 unx +22 .* VIEWER.UZY"));
  EXPECT_THAT(info.out, testing::ContainsRegex("-rw-------  2.0 unx +3 .* MSCOMCTL.OCX"));
  const fs::path unzipped = tree.Path("unzipped");
  const tests::ProcessResult unzip =
      tests::RunChild({"unzip", "-q", standard.string(), "-d", unzipped.string()}, tree.root());
  EXPECT_EQ(unzip.status, 0) << unzip.err;
  for (const std::string& name : Names(content))
    EXPECT_EQ(Read(unzipped / name), Read(content / name)) << name;
  ASSERT_EQ(stat((unzipped / "VIEWER.UZY").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(stat((unzipped / "MSCOMCTL.OCX").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, dated - 1);
}

TEST_F(Mkdisc, NameDataFolderAndSplash) {
  GoodContent();
  fs::create_directories(tree.Path("data/yesaria"));
  std::ofstream(tree.Path("data/Moldbase.mdb")) << "mdb";
  std::ofstream(tree.Path("data/yesaria/1.jpg")) << "jpg";
  std::ofstream(tree.Path("splash.bmp")) << "BM a picture";
  fs::create_directories(out / "Yesaria");
  std::ofstream(out / "Yesaria" / "old.txt") << "from an earlier build";
  const tests::ProcessResult run = Run(
      {"--name", "SETUP.EXE", "--data", tree.Path("data"), "--splash", tree.Path("splash.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(out / "SETUP.EXE"));
  EXPECT_EQ(Read(out / "Yesaria" / "Moldbase.mdb"), "mdb");
  EXPECT_EQ(Read(out / "Yesaria" / "yesaria" / "1.jpg"), "jpg");
  EXPECT_FALSE(fs::exists(out / "Yesaria" / "old.txt"));  // replaced, not merged
  EXPECT_EQ(Read(out / "wait.bmp"), "BM a picture");
  EXPECT_THAT(Names(out), testing::ElementsAre("SETUP.EXE", "Yesaria", "wait.bmp"));
}

TEST_F(Mkdisc, RefusesWhatTheLauncherCouldNotInstall) {
  struct Case {
    const char* what;
    std::function<void(const Mkdisc&)> prepare;
    std::string message;
    std::vector<std::string> extra = {};
  };
  const Case cases[] = {
      {"no clist.dat", [](const Mkdisc& t) { fs::remove(t.content / "clist.dat"); },
       "the content folder holds no clist.dat"},
      {"a folder part",
       [](const Mkdisc& t) { t.Content("clist.dat", "MSCOMCTL.OCX\r\nsub\\X.DLL\r\n"); },
       "clist.dat line 2 \"sub\\X.DLL\" has a folder part"},
      {"..", [](const Mkdisc& t) { t.Content("clist.dat", "..\r\n"); },
       "clist.dat line 1 \"..\" contains \"..\""},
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
         fs::remove(t.content / "VIEWER.UZY");
         t.Content("clist.dat", "MSCOMCTL.OCX\n");
       },
       "the content folder holds no viewer"},
      {"a file of 4 GiB",
       [](const Mkdisc& t) {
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
  std::ofstream(out / "extractor") << "earlier disc";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(content);
    GoodContent();
    c.prepare(*this);
    std::vector<std::string> extra = c.extra;
    if (!extra.empty()) extra[1] = tree.Path("splash.png");
    const tests::ProcessResult run = Run(extra);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(Read(out / "extractor"), "earlier disc");
    EXPECT_THAT(Names(out), testing::ElementsAre("extractor"));
  }
}

TEST_F(Mkdisc, UsageErrors) {
  GoodContent();
  const std::vector<std::vector<std::string>> cases = {
      {Bin("mkdisc")},
      {Bin("mkdisc"), "--content", content.string(), "--out", out.string()},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--content", content.string(), "--out",
       out.string(), "--name", "sub/x"},
      {Bin("mkdisc"), "--launcher", launcher_file.string(), "--bogus", "1"},
      {Bin("mkdisc"), "--launcher"},
  };
  for (const auto& arguments : cases) {
    const tests::ProcessResult run = tests::RunChild(arguments, tree.root());
    EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
    EXPECT_THAT(run.err, HasSubstr("usage: mkdisc"));
  }
  EXPECT_FALSE(fs::exists(out));
  const tests::ProcessResult help = tests::RunChild({Bin("mkdisc"), "--help"}, tree.root());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: mkdisc"));
}

}  // namespace

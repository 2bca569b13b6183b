/*
 * Tests how the version resource is taken out of program images built by pe_image, and how strings
 * in it are looked up by path. FileVersionOf joins the two steps for one path under one string
 * table. The other tests feed inputs that are not images, every cut and one-byte change of a good
 * image, and a file written to disk.
 */
#include "platform/version_resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/platform/pe_image.h"

namespace platform {
namespace {

// The table key names a language and code page; FileVersion is looked up under this table only.
constexpr const char* kFileVersion = "\\StringFileInfo\\040904E4\\FileVersion";

std::optional<std::string> FileVersionOf(const pe_image::Bytes& image) {
  return QueryVersionString(ExtractVersionResource(image), kFileVersion);
}

TEST(VersionResource, FindsFileVersionOnlyUnderTheUsEnglishWindows1252Table) {
  struct Case {
    const char* what;
    pe_image::Bytes image;
    std::optional<std::string> expected;
  };
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"CompanyName", "Brenmoor"}, {"FileVersion", "6.0.81.69"}, {"ProductVersion", "6.0"}};
  // The table key matches without regard to case. An empty value is found, and it is distinct from
  // having no value.
  const Case cases[] = {
      {"PE32", pe_image::Image(pe_image::VersionInfo("040904E4", strings)), "6.0.81.69"},
      {"PE32+", pe_image::Image(pe_image::VersionInfo("040904E4", strings), true), "6.0.81.69"},
      {"table key in lower case", pe_image::Image(pe_image::VersionInfo("040904e4", strings)),
       "6.0.81.69"},
      {"empty value", pe_image::Image(pe_image::VersionInfo("040904E4", {{"FileVersion", ""}})),
       ""},
      {"other table only", pe_image::Image(pe_image::VersionInfo("040904B0", strings)),
       std::nullopt},
      {"no FileVersion", pe_image::Image(pe_image::VersionInfo("040904E4", {{"A", "1"}})),
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileVersionOf(c.image), c.expected) << c.what;
  }
}

TEST(VersionResource, OtherFilesHaveNone) {
  // Empty input, a bare MZ signature, an ELF header, and text long enough for a DOS header each
  // give an empty resource.
  const std::string texts[] = {"", "MZ",
                               "\x7f"
                               "ELF\x02\x01\x01",
                               "plain text, long enough to "
                               "hold a DOS header and more, but not a program at all........"};
  for (const std::string& text : texts) {
    EXPECT_TRUE(
        ExtractVersionResource({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
            .empty())
        << text;
  }
}

// Every cut and every damaged byte of a good image is read without leaving the buffer (the
// sanitizer build checks this); a cut image never yields a value.
TEST(VersionResource, DamagedImagesAreReadSafely) {
  const pe_image::Bytes image =
      pe_image::Image(pe_image::VersionInfo("040904E4", {{"FileVersion", "1.2.3.4"}}));
  // A cut image gives no value at any size, including zero bytes.
  for (std::size_t size = 0; size < image.size(); ++size) {
    pe_image::Bytes cut(image.begin(), image.begin() + size);
    EXPECT_EQ(FileVersionOf(cut), std::nullopt) << size;
  }
  for (std::size_t at = 0; at < image.size(); ++at) {
    // Each byte in turn is set to 0, 127 and 255. The results are not checked: the calls only have
    // to return.
    for (std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      pe_image::Bytes damaged = image;
      damaged[at] = value;
      auto resource = ExtractVersionResource(damaged);
      QueryVersionString(resource, kFileVersion);
      QueryVersionString(resource, "\\VarFileInfo\\Translation");
    }
  }
}

TEST(VersionResource, ReadsTheResourceOfAFile) {
  const std::string path = ::testing::TempDir() + "version_resource_test.dll";
  const pe_image::Bytes image =
      pe_image::Image(pe_image::VersionInfo("040904E4", {{"FileVersion", "5.9"}}));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  // The image is written to disk and read back through its path.
  EXPECT_EQ(QueryVersionString(ReadVersionResource(path), kFileVersion), "5.9");
  std::remove(path.c_str());
  // Once the file is removed, reading gives an empty resource rather than an error.
  EXPECT_TRUE(ReadVersionResource(path).empty());
}

}  // namespace
}  // namespace platform

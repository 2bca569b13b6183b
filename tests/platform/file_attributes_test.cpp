/*
 * Checks how DOS attributes are kept on host files. They live in a user extended attribute named
 * kDosAttributeName, held either as hexadecimal text or as a binary structure after the text,
 * while read-only is shown through the permission bits. Text and Structured build raw attribute
 * values by hand, so the parser and formatter tests can feed exact bytes. FileAttributesTest reads
 * a file's permission bits and raw attribute directly, to check what GetFileAttributesA and
 * SetFileAttributesA leave on disk. The last test covers ApplyArchiveAttributes, which turns a zip
 * entry's external attributes and made-by field into a mode and attributes.
 */
#include "platform/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <string>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// A structured value as Samba writes it: `text` and its NUL, padding to 2, version and level,
// padding to 4, then `fields` (32-bit each).
Bytes Structured(const std::string& text, std::uint16_t version,
                 std::vector<std::uint32_t> fields) {
  // For Structured("", 3, {1, 0x22}): the NUL gives 1 byte, padded to 2; version and level bring
  // it to 6, padded to 8; the two fields add 8 more, 16 bytes in all.
  Bytes value = Text(text);
  value.push_back(0);
  if (value.size() % 2) value.push_back(0);
  // The same number is written as both version and level, each as a 16-bit little-endian value.
  for (std::uint16_t half : {version, version}) {
    value.push_back(static_cast<std::uint8_t>(half));
    value.push_back(static_cast<std::uint8_t>(half >> 8));
  }
  while (value.size() % 4)
    value.push_back(0);
  for (std::uint32_t field : fields) {
    // Each field is written low byte first.
    for (int shift = 0; shift < 32; shift += 8)
      value.push_back(static_cast<std::uint8_t>(field >> shift));
  }
  return value;
}

TEST(DosAttribute, ReadsBothOfSambasForms) {
  struct Case {
    const char* what;
    Bytes value;
    std::optional<DWORD> attributes;
  };
  // In versions 3, 4 and 5 the first field is a flag word and the attributes come second, and a
  // flag word of 0 yields no attributes even when text is present. In the version 4 case the
  // structure's 0x06 wins over the text's 0x20. Nine hex digits exceed a 32-bit value.
  const Case cases[] = {
      {"text", Text("0x22"), 0x22},
      {"text with NUL", Text(std::string("0x2\0", 4)), 0x2},
      {"upper case", Text("0X2F"), 0x2F},
      {"version 1: attributes first", Structured("", 1, {0x21, 0, 0}), 0x21},
      {"version 3", Structured("", 3, {1, 0x22, 0, 0}), 0x22},
      {"version 4 after text", Structured("0x20", 4, {0x11, 0x06, 0, 0, 0, 0}), 0x06},
      {"version 5", Structured("", 5, {1, 0x02, 0, 0, 0, 0}), 0x02},
      {"attributes marked invalid", Structured("0x20", 3, {0, 0x20}), std::nullopt},
      {"structure cut short", Structured("", 3, {1}), std::nullopt},
      {"unknown version", Structured("", 9, {1, 0x20}), std::nullopt},
      {"no 0x", Text("22"), std::nullopt},
      {"no digits", Text("0x"), std::nullopt},
      {"not hexadecimal", Text("0x2g"), std::nullopt},
      {"too long", Text("0x123456789"), std::nullopt},
      {"empty", Text(""), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDosAttribute(c.value), c.attributes) << c.what;
  }
}

TEST(DosAttribute, WritingKeepsWhatElseSambaStored) {
  // With nothing stored, or only text, the result is just the new text and its NUL.
  EXPECT_EQ(FormatDosAttribute(0x22, {}), Text(std::string("0x22\0", 5)));
  EXPECT_EQ(FormatDosAttribute(0x2, Text("0x20")), Text(std::string("0x2\0", 4)));

  // Version 4 with flags, attributes, item time and creation time: the new text moves the
  // structure, which keeps its other fields and gains the valid-flag of the attributes.
  const Bytes old = Structured("", 4, {0x10, 0x20, 0x11111111, 0x22222222, 0x33333333, 0x44444444});
  // The new text "0x22" and its NUL take 5 bytes instead of 1, so version and level move from
  // offset 2 to 6 and the fields from offset 8 to 12.
  const Bytes value = FormatDosAttribute(0x22, old);
  EXPECT_EQ(value,
            Structured("0x22", 4, {0x11, 0x22, 0x11111111, 0x22222222, 0x33333333, 0x44444444}));
  EXPECT_EQ(ParseDosAttribute(value), 0x22u);
}

class FileAttributesTest : public SandboxTest {
 protected:
  mode_t Mode(const std::string& relative) const {
    struct stat info;
    EXPECT_EQ(stat(Host(relative).c_str(), &info), 0);
    // Masking with 07777 keeps the permission, set-ID and sticky bits and drops the file type.
    return info.st_mode & 07777;
  }
  std::string RawAttribute(const std::string& relative) const {
    char value[256];
    ssize_t length = getxattr(Host(relative).c_str(), kDosAttributeName, value, sizeof value);
    // A failing getxattr, for example when no attribute is set, shows as "(none)".
    return length < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(length));
  }
};

TEST_F(FileAttributesTest, RoundTripsOnFilesAndFolders) {
  Write("Viewer.UZY", "x", 0755);
  // A file with no attribute stored reads as FILE_ATTRIBUTE_NORMAL, and the lower-case path still
  // finds it.
  EXPECT_EQ(GetFileAttributesA("E:\\viewer.uzy"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(RawAttribute("Viewer.UZY"), "(none)");

  // Hiding the viewer as the launcher does: read, add hidden, write back.
  EXPECT_TRUE(SetFileAttributesA("E:\\Viewer.UZY",
                                 GetFileAttributesA("E:\\Viewer.UZY") | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA("E:\\Viewer.UZY"), FILE_ATTRIBUTE_HIDDEN);
  // Hidden alone is stored as the text "0x2" with its NUL. The mode stays 0755 because only
  // read-only touches the permission bits.
  EXPECT_EQ(RawAttribute("Viewer.UZY"), std::string("0x2\0", 4));
  EXPECT_EQ(Mode("Viewer.UZY"), 0755u);

  struct Step {
    DWORD set;
    DWORD read;
    mode_t mode;
  };
  // Read-only clears the write bits, so 0755 becomes 0555, and clearing it restores 0755 here.
  // 0x05 is read-only plus system; 0x23 is archive, hidden and read-only.
  const Step steps[] = {
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, 0x05, 0555},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0x23, 0555},
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, 0755},
      {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE, 0755},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(SetFileAttributesA("E:\\Viewer.UZY", step.set));
    EXPECT_EQ(GetFileAttributesA("E:\\Viewer.UZY"), step.read) << step.set;
    EXPECT_EQ(Mode("Viewer.UZY"), step.mode) << step.set;
  }

  std::filesystem::create_directories(Host("Folder"));
  EXPECT_EQ(GetFileAttributesA("E:\\Folder"), FILE_ATTRIBUTE_DIRECTORY);
  // On a folder read-only is not kept: only hidden reads back beside the directory bit.
  EXPECT_TRUE(SetFileAttributesA("E:\\Folder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("E:\\Folder"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);

  // Written by Samba or by hand.
  ASSERT_EQ(setxattr(Host("Folder").c_str(), kDosAttributeName, "0x14", 4, 0), 0);
  EXPECT_EQ(GetFileAttributesA("E:\\Folder"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);

  EXPECT_EQ(GetFileAttributesA("E:\\Missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing parent folder gives ERROR_PATH_NOT_FOUND, while a missing last component gave
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesA("E:\\Missing\\x"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SetFileAttributesA("E:\\Missing", FILE_ATTRIBUTE_HIDDEN));
}

// A pipe takes no user extended attributes: hidden is skipped, read-only still applies.
TEST_F(FileAttributesTest, WithoutExtendedAttributesOnlyReadOnlyIsKept) {
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
  EXPECT_TRUE(SetFileAttributesA("E:\\pipe", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("E:\\pipe"), FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileAttributesTest, AppliesArchiveEntryAttributesAsInfoZipDoes) {
  // The high byte of made-by names the system that wrote the entry: 3 for Unix, 0 for DOS, 11 for
  // NTFS. A Unix entry carries its mode in the high 16 bits of the external attributes and its DOS
  // attributes in the low byte.
  constexpr std::uint16_t kUnix = 0x031E, kDos = 0x0014, kNtfs = 0x0B14;
  struct Case {
    const char* what;
    std::uint16_t made_by;
    DWORD external;
    mode_t umask;
    mode_t mode;
    DWORD attributes;
  };
  // Unix modes are used as given, minus set-ID bits and without the umask. An entry from another
  // system, or a Unix one whose high bits are 0, gets 0666 minus the umask and minus write for
  // others, then minus all write bits if read-only. Umask 027 gives 0640, umask 0 gives 0664, and
  // umask 022 with read-only gives 0444.
  const Case cases[] = {
      {"unix program", kUnix, 0100755u << 16, 022, 0755, FILE_ATTRIBUTE_NORMAL},
      {"unix bits ignore the umask", kUnix, 0100666u << 16, 077, 0666, FILE_ATTRIBUTE_NORMAL},
      {"unix read-only", kUnix, 0100444u << 16 | 1, 022, 0444, FILE_ATTRIBUTE_READONLY},
      {"unix, set-user-ID dropped", kUnix, 0104755u << 16, 022, 0755, FILE_ATTRIBUTE_NORMAL},
      {"unix without bits", kUnix, 0x20, 022, 0644, FILE_ATTRIBUTE_ARCHIVE},
      {"dos archive", kDos, 0x20, 022, 0644, FILE_ATTRIBUTE_ARCHIVE},
      {"dos, never writable by others", kDos, 0x20, 0, 0664, FILE_ATTRIBUTE_ARCHIVE},
      {"dos read-only hidden", kDos, 0x23, 022, 0444, 0x23},
      {"ntfs with unix-like high bits", kNtfs, 0100777u << 16 | 0x20, 027, 0640,
       FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh 0600 file. Removing it afterwards also drops any stored
    // attribute, so no case inherits the previous one's state.
    Write("entry", "x", 0600);
    mode_t saved = umask(c.umask);
    EXPECT_TRUE(ApplyArchiveAttributes("E:\\entry", c.external, c.made_by)) << c.what;
    umask(saved);
    EXPECT_EQ(Mode("entry"), c.mode) << c.what;
    EXPECT_EQ(GetFileAttributesA("E:\\entry"), c.attributes) << c.what;
    std::filesystem::remove(Host("entry"));
  }
}

}  // namespace
}  // namespace platform

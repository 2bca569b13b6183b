/*
 * Checks the type-library reader on images that MsftLibrary builds byte by byte. It also checks
 * the file functions that load a library by its DOS path and record it in the machine registry.
 * The fixture's Write places the library files in the sandbox that those DOS paths reach, and
 * TRegistry reads back what RegisterTypeLib stored.
 */
#include "platform/type_library.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/platform/sandbox.h"
#include "tests/platform/type_library_image.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using type_library_image::MsftLibrary;

TEST(TypeLibrary, ReadsTheHeaderOfTheNewerFormat) {
  auto library = ReadTypeLibrary(MsftLibrary("stdole", "C:\\Help\\stdole.hlp"));
  ASSERT_TRUE(library);
  EXPECT_EQ(library->format, "MSFT");
  EXPECT_EQ(library->lib_id, "{00020430-0000-0000-C000-000000000046}");
  EXPECT_EQ(library->major, 2u);
  EXPECT_EQ(library->minor, 1u);
  EXPECT_EQ(library->lcid, 0x409u);
  EXPECT_EQ(library->name, "stdole");
  EXPECT_EQ(library->help_file, "C:\\Help\\stdole.hlp");
  // MsftLibrary marks an empty help file as absent, and the reader turns that into an empty
  // string.
  EXPECT_EQ(ReadTypeLibrary(MsftLibrary("x", ""))->help_file, "");

  const std::string sltg = "SLTG\x05\x00";
  // A bare SLTG signature is accepted, and its format is reported without any further fields.
  EXPECT_EQ(
      ReadTypeLibrary({reinterpret_cast<const std::uint8_t*>(sltg.data()), sltg.size()})->format,
      "SLTG");
  // Input that is too short, only a near match, another executable's signature, or the right
  // letters in lower case: none of these is a type library.
  for (const std::string other : {"", "MSF", "MZ\x90\x00", "msft and more"}) {
    EXPECT_FALSE(
        ReadTypeLibrary({reinterpret_cast<const std::uint8_t*>(other.data()), other.size()}))
        << other;
  }
  // A cut header or table is refused, never read past.
  const Bytes whole = MsftLibrary("stdole", "C:\\Help\\stdole.hlp");
  // Every prefix from 4 bytes up to one byte short of the whole image must be refused, whichever
  // table the cut falls in.
  for (std::size_t size = 4; size < whole.size(); ++size) {
    EXPECT_FALSE(ReadTypeLibrary(Bytes(whole.begin(), whole.begin() + size))) << size;
  }
}

class TypeLibraryFileTest : public RegistrySandboxTest {};

TEST_F(TypeLibraryFileTest, LoadsAndRecordsLibraries) {
  const Bytes msft = MsftLibrary("Comps", "E:\\Help\\comps.hlp");
  Write("System/COMPS.TLB", std::string(msft.begin(), msft.end()));
  TypeLibrary library;
  // The DOS path is written in lower case while the sandbox file is System/COMPS.TLB, so loading
  // finds the file without regard to case.
  ASSERT_EQ(LoadTypeLib("E:\\system\\comps.tlb", library), S_OK);
  ASSERT_EQ(RegisterTypeLib(library, "E:\\System\\COMPS.TLB", "E:\\Help"), S_OK);

  Write("System/OLD.TLB", "SLTG....");
  ASSERT_EQ(LoadTypeLib("E:\\System\\OLD.TLB", library), S_OK);
  ASSERT_EQ(RegisterTypeLib(library, "E:\\System\\OLD.TLB", ""), S_OK);

  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Each library gets its own key under TypeLibraries, named after its file.
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Yesaria\\TypeLibraries\\COMPS.TLB"));
  EXPECT_EQ(registry.ReadString("Path"), "E:\\System\\COMPS.TLB");
  EXPECT_EQ(registry.ReadString("Format"), "MSFT");
  EXPECT_EQ(registry.ReadString("LibId"), "{00020430-0000-0000-C000-000000000046}");
  EXPECT_EQ(registry.ReadString("Version"), "2.1");
  // The locale 0x409 is stored in decimal as 1033, and the version as major.minor.
  EXPECT_EQ(registry.ReadString("Lcid"), "1033");
  EXPECT_EQ(registry.ReadString("Name"), "Comps");
  EXPECT_EQ(registry.ReadString("HelpDir"), "E:\\Help");
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Yesaria\\TypeLibraries\\OLD.TLB"));
  EXPECT_EQ(registry.ReadString("Format"), "SLTG");
  // An SLTG library yields no version, so the stored value is empty.
  EXPECT_EQ(registry.ReadString("Version"), "");
}

TEST_F(TypeLibraryFileTest, FailuresGiveTheirResultCodes) {
  Write("NOTLIB.TLB", "just text");
  TypeLibrary library;
  EXPECT_EQ(LoadTypeLib("E:\\NOTLIB.TLB", library), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(LoadTypeLib("E:\\MISSING.TLB", library), TYPE_E_CANTLOADLIBRARY);
  // A missing file and a drive with no mapping fail alike, with the same code as a file that is no
  // library.
  EXPECT_EQ(LoadTypeLib("Q:\\MISSING.TLB", library), TYPE_E_CANTLOADLIBRARY);

  // Points the registry file below a regular file, where it cannot be created, so registering
  // fails with the registry code.
  setenv("YESARIA_REGISTRY", Host("NOTLIB.TLB/registry.reg").c_str(), 1);
  EXPECT_EQ(RegisterTypeLib(TypeLibrary(), "E:\\X.TLB", ""), TYPE_E_REGISTRYACCESS);
}

}  // namespace
}  // namespace platform

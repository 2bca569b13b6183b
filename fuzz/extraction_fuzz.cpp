// Any bytes as an archive, extracted whole into a temporary folder by TVCLUnZip: the directory
// read (with the rebuild scan), disk changes over copies of the same bytes, passwords, the
// overwrite decision, every decoder, dates and attributes. After each run nothing may exist
// outside the destination folder but the archive's own files, and no temporary file may be
// left behind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/vcl_unzip.h"
#include "platform/exception.h"
#include "platform/user_interface.h"

namespace {

namespace fs = std::filesystem;
using namespace archive;

// Entries that claim more than this are skipped, so that a few bytes cannot fill the disk.
constexpr uint32_t kLargestEntry = 1 << 20;

// The archive and the parts of a set the built-in handler asks for.
const char* const kArchiveFiles[] = {"fuzz.zip", "fuzz.001", "fuzz.002"};

// Messages go nowhere; questions get their safe answer.
class SilentUi : public platform::UserInterface {
 public:
  void ShowMessage(const std::string&, const std::string&, platform::MessageIcon) override {}
};

fs::path g_drive;  // the folder of drive C:
SilentUi g_ui;

void WriteFile(const fs::path& path, const uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Extract(TIncompleteZipMode incomplete_mode) {
  TVCLUnZip unzip;
  unzip.SetZipName("C:\\fuzz.zip");
  unzip.SetDestDir("C:\\out");
  unzip.RecreateDirs = true;
  unzip.DoAll = true;
  unzip.OverwriteMode = Always;
  unzip.IncompleteZipMode = incomplete_mode;
  // One password, offered once: a second offer of the same one gives the entry up.
  unzip.OnBadPassword = [](TVCLUnZip&, int, std::string& password) { password = "secret"; };
  unzip.OnStartUnZip = [](TVCLUnZip& sender, int index, std::string&, bool& skip) {
    skip = sender.Entry(index).uncompressed_size > kLargestEntry;
  };
  try {
    unzip.ExtractSelected();
  } catch (const platform::Exception&) {
    // Refusing an archive, or ending a run, with a message is a good outcome.
  }
}

// Aborts when a run left anything outside "out" or a temporary file anywhere.
void CheckDrive() {
  for (const auto& item : fs::recursive_directory_iterator(g_drive)) {
    const fs::path relative = fs::relative(item.path(), g_drive);
    const std::string first = *relative.begin();
    bool known = first == "out";
    for (const char* name : kArchiveFiles)
      known = known || first == name;
    if (!known || item.path().filename().string().starts_with(".extracting-")) {
      std::fprintf(stderr, "left behind: %s\n", item.path().c_str());
      std::abort();
    }
  }
}

}  // namespace

// Drive C: is an empty temporary folder of a fixed disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (fs::temp_directory_path() / "extraction-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  g_drive = folder;
  setenv("YESARIA_DRIVES", ("C=" + folder + ":fixed").c_str(), 1);
  platform::InstallUi(&g_ui);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (const char* name : kArchiveFiles)
    WriteFile(g_drive / name, data, size);
  Extract(izAssumeMulti);
  Extract(izAssumeBad);  // no end record: the local headers are scanned
  CheckDrive();
  std::error_code ignored;
  fs::permissions(g_drive / "out", fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(g_drive / "out", ignored);
  return 0;
}

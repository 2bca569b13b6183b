// Any bytes as an archive: the directory read (end-record search, central records, the rebuild
// scan and merge mode, disk changes), then every sort mode and the comments.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/directory.h"
#include "archive/errors.h"
#include "platform/streams.h"

namespace {

using namespace archive;

// Every disk of a multi-disk set is the same input, so that disk changes can be followed.
class FuzzOwner : public DirectoryOwner {
 public:
  FuzzOwner(const uint8_t* data, std::size_t size, std::string name)
      : data_(data), size_(size), name_(std::move(name)) {
    Open();
  }

  const std::string& ZipName() const override { return name_; }
  TS_BufferStream& ArchiveStream() override { return *stream_; }
  int32_t BufferSize() const override { return 256; }
  void SwitchToDisk(int disk) override {
    // A user gives up after a few disks.
    if (++switches_ > 8) throw EUserCanceled("User canceled loading new disk.");
    Open();
    directory.SetCurrentDisk(disk - 1);
  }
  TIncompleteZipMode InCompleteZip() override { return izAssumeBad; }
  void ProcessMessages() override {}
  void RestoreCursor() override {}
  void ClearDirectory() override {
    stream_.reset();
    source_.reset();
    directory.Clear();
    name_.clear();
  }

  ZipDirectory directory;

 private:
  void Open() {
    stream_.reset();
    source_ = std::make_unique<platform::TMemoryStream>();
    source_->Write(data_, size_);
    source_->Seek(0, platform::soFromBeginning);
    stream_ = std::make_unique<TS_BufferStream>(*source_, BufferSize());
  }

  const uint8_t* data_;
  std::size_t size_;
  std::string name_;
  int switches_ = 0;
  std::unique_ptr<platform::TMemoryStream> source_;
  std::unique_ptr<TS_BufferStream> stream_;
};

void ReadAs(const uint8_t* data, std::size_t size, const std::string& name) {
  FuzzOwner owner(data, size, name);
  try {
    owner.directory.Read(owner);
    for (int mode = ByName; mode <= ByNone; ++mode) {
      owner.directory.Sort(static_cast<TZipSortMode>(mode));
    }
    owner.directory.EndCentral().LoadComment(owner.ArchiveStream());
    const TSortedZip& entries = *owner.directory.Entries();
    for (int i = 0; i < entries.Count(); ++i) {
      LoadFileComment(owner.ArchiveStream(), *entries.Entry(i));
    }
  } catch (const platform::Exception&) {
    // Refusing an archive with a message is a good outcome.
  }
}

}  // namespace

// Drive C: is an empty temporary folder of a fixed disk, so that looking for a ".zfc" file
// beside the archive costs no scan of the host's mount table.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "directory-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  setenv("YESARIA_DRIVES", ("C=" + folder + ":fixed").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ReadAs(data, size, "C:\\fuzz.zip");
  ReadAs(data, size, "C:\\fuzz.exe");  // the rebuild scan starts behind a program stub
  return 0;
}

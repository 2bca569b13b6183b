// What the extraction-driver tests share: a temporary folder reached through its DOS path, a
// recording user-interface service, and a record of the component's events.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "archive/decode/crc32.h"
#include "archive/vcl_unzip.h"
#include "platform/paths.h"
#include "platform/user_interface.h"
#include "tests/temp_tree.h"

namespace archive::testing {

namespace fs = std::filesystem;

// The DOS path of a host path (on drive C:, the host's root, unless YESARIA_DRIVES says more).
inline std::string Dos(const fs::path& host) {
  std::optional<std::string> dos = platform::DosPath(host.string());
  EXPECT_TRUE(dos) << host;
  return dos.value_or("");
}

inline std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline uint32_t FileCrc(const fs::path& path) {
  const std::string bytes = ReadHostFile(path);
  return ~CrcUpdate(kCrcStart, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The names in a folder, recursively, relative to it ("dir/file"), folders with a trailing "/".
inline std::set<std::string> Tree(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(item.path(), folder).string();
    names.insert(item.is_directory() ? name + "/" : name);
  }
  return names;
}

// Every event of a run, as the handlers saw it.
struct Events {
  struct Skipped {
    TSkipReason reason;
    std::string fname;
    int index;
  };
  struct BadCrc {
    uint32_t computed;
    uint32_t stored;
    int index;
  };
  int start_files = -1;
  int64_t start_bytes = -1;
  int completed = -1;
  std::vector<std::string> started;  // FName of OnStartUnZip
  std::vector<std::string> ended;    // FName of OnEndUnZip
  std::vector<Skipped> skipped;
  std::vector<BadCrc> bad_crcs;
  std::vector<int> file_percents;
  std::vector<int> total_percents;

  // Assigns a handler to every event that the component fires during a run, except
  // OnBadPassword, OnPromptForOverwrite and OnGetNextDisk, which the tests set as they need.
  void Watch(TVCLUnZip& unzip) {
    unzip.OnStartUnZipInfo = [this](TVCLUnZip&, int files, int64_t bytes, bool&) {
      start_files = files;
      start_bytes = bytes;
    };
    unzip.OnStartUnZip = [this](TVCLUnZip&, int, std::string& fname, bool&) {
      started.push_back(fname);
    };
    unzip.OnEndUnZip = [this](TVCLUnZip&, int, const std::string& fname) {
      ended.push_back(fname);
    };
    unzip.OnSkippingFile = [this](TVCLUnZip&, TSkipReason reason, const std::string& fname,
                                  int index, bool&) {
      skipped.push_back({reason, fname, index});
    };
    unzip.OnBadCRC = [this](TVCLUnZip&, uint32_t computed, uint32_t stored, int index) {
      bad_crcs.push_back({computed, stored, index});
    };
    unzip.OnFilePercentDone = [this](TVCLUnZip&, int percent) { file_percents.push_back(percent); };
    unzip.OnTotalPercentDone = [this](TVCLUnZip&, int percent) {
      total_percents.push_back(percent);
    };
    unzip.OnUnZipComplete = [this](TVCLUnZip&, int count) { completed = count; };
  }
};

// A fresh temporary folder for each test, with a recording user-interface service.
class UnzipTest : public ::testing::Test {
 protected:
  // A test may leave the folder read-only; the tree removes it afterwards.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  // Writes `bytes` to a file of the temporary folder and returns its host path.
  fs::path File(const std::string& name, const std::string& bytes) const {
    const fs::path path = folder_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  tests::TempTree tree_;
  const fs::path folder_{tree_.root()};
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
};

}  // namespace archive::testing

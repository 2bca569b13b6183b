#include "archive/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "archive/errors.h"
#include "platform/date_time.h"
#include "platform/file_attributes.h"

namespace archive {

namespace {

// Attempts at finding a free temporary name before giving up.
constexpr int kNameAttempts = 16;

// A name for a temporary file that no other extraction picks at the same time: hidden, and
// marked as a file being extracted.
std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".extracting-%08llx",
                static_cast<unsigned long long>(random() & 0xFFFFFFFF));
  return name;
}

// The folder part of a host path, with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// An unnamed file is given a name through its descriptor's entry in /proc, which needs /proc.
bool UnnamedFilesCanBeNamed() {
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  return proc;
}

// Creates a file under a free temporary name in `folder`; its descriptor, or -1.
int CreateNamed(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = TemporaryName();
    const int handle = open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& target, bool may_exist,
                                               int32_t buffer_size, bool flush_out,
                                               bool replace_read_only) {
  if (target.empty() || target.back() == '/') return nullptr;
  struct stat existing;
  const bool exists = may_exist && stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return nullptr;
  const bool read_only = exists && !(existing.st_mode & S_IWUSR);
  if (read_only && !replace_read_only) return nullptr;

  std::string folder = FolderOf(target);
  if (folder.empty()) folder = "./";
  std::string name;
  int handle = -1;
  // A new target can be linked in place of an unnamed file; replacing one takes a rename.
  if (!exists && UnnamedFilesCanBeNamed()) {
    handle = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  }
  if (handle < 0) handle = CreateNamed(folder, name);
  if (handle < 0) return nullptr;
  // A replaced file keeps its permissions, as it would when overwritten in place; a read-only
  // one that may be replaced becomes writable, as when its attribute is cleared.
  if (exists) fchmod(handle, (existing.st_mode & 0777) | (read_only ? S_IWUSR : 0));
  return std::unique_ptr<OutputFile>(
      new OutputFile(handle, std::move(folder), std::move(name), target, buffer_size, flush_out));
}

OutputFile::OutputFile(int handle, std::string host_folder, std::string name,
                       std::string host_target, int32_t buffer_size, bool flush_out)
    : handle_(handle),
      host_folder_(std::move(host_folder)),
      name_(std::move(name)),
      host_target_(std::move(host_target)) {
  file_.emplace(handle_);
  buffer_.emplace(*file_, buffer_size);
  buffer_->SetFlushOnDestroy(flush_out);
}

OutputFile::~OutputFile() {
  if (committed_) return;
  FlushFile();
  close(handle_);
  // An unnamed file goes with its descriptor.
  if (!name_.empty()) unlink((host_folder_ + name_).c_str());
}

std::string OutputFile::Path() const {
  return name_.empty() ? "/proc/self/fd/" + std::to_string(handle_) : host_folder_ + name_;
}

bool OutputFile::Link(const std::string& host_path) const {
  return linkat(AT_FDCWD, Path().c_str(), AT_FDCWD, host_path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void OutputFile::FlushFile() {
  buffer_.reset();  // writes what is left and, when asked to, puts the data on the disk
  file_.reset();
}

size_t OutputFile::Write(const uint8_t* data, size_t size) {
  return buffer_->Write(data, size);
}

void OutputFile::Finish() {
  if (!buffer_->FlushBuffer()) throw ECantWriteUCF("Cant write uncompressed file!");
}

void OutputFile::SetDate(uint32_t stamp) {
  const std::optional<std::time_t> time = platform::DosDateTimeToFileTime(stamp);
  if (!time) return;
  const timespec times[2] = {{0, UTIME_OMIT}, {*time, 0}};
  futimens(handle_, times);
}

void OutputFile::SetAttributes(uint32_t external_attributes, uint16_t version_made_by) {
  platform::ApplyArchiveAttributesToHandle(handle_, external_attributes, version_made_by);
}

bool OutputFile::Commit() {
  FlushFile();
  bool named = false;
  if (name_.empty()) {
    named = Link(host_target_);
    // The target appeared meanwhile: the file takes a temporary name to be renamed over it.
    if (!named && errno == EEXIST) {
      for (int attempt = 0; attempt < kNameAttempts && name_.empty(); ++attempt) {
        const std::string name = TemporaryName();
        if (Link(host_folder_ + name)) name_ = name;
      }
    }
  }
  if (!named && !name_.empty()) {
    named = rename((host_folder_ + name_).c_str(), host_target_.c_str()) == 0;
    if (!named) unlink((host_folder_ + name_).c_str());
  }
  close(handle_);
  committed_ = true;  // named, or removed
  return named;
}

}  // namespace archive

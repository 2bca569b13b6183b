#include "archive/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include "archive/errors.h"
#include "platform/date_time.h"
#include "platform/file_attributes.h"

namespace archive {

namespace {

// Attempts at finding a free hidden name before giving up.
constexpr int kNameAttempts = 16;

constexpr std::string_view kTemporaryPrefix = ".extracting-";
constexpr size_t kTemporaryDigits = 8;

// A hidden name that no other extraction picks at the same time.
std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, "%s%08llx", kTemporaryPrefix.data(),
                static_cast<unsigned long long>(random() & 0xFFFFFFFF));
  return name;
}

// An unnamed file is given a name through its descriptor's entry in /proc, which needs /proc.
bool UnnamedFilesCanBeNamed() {
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  return proc;
}

// The hidden names in use, for the signal handler: written before they are published, read
// only by the handler.
struct Slot {
  std::atomic<int> folder{-1};
  char name[32];
};
constexpr int kSlots = 16;
Slot slots[kSlots];

void Publish(int folder, const std::string& name) {
  for (Slot& slot : slots) {
    if (slot.folder.load() != -1) continue;
    std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
    slot.folder.store(folder);
    return;
  }
  // Every slot taken: the next run into the folder removes what a signal would leave.
}

void Withdraw(int folder, const std::string& name) {
  for (Slot& slot : slots) {
    if (slot.folder.load() == folder && name == slot.name) {
      slot.folder.store(-1);
      return;
    }
  }
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(kSignals)];
bool installed[std::size(kSignals)];
int cleanup_scopes = 0;

void RemoveAndRaise(int signal) {
  for (Slot& slot : slots) {
    const int folder = slot.folder.load();
    if (folder != -1) unlinkat(folder, slot.name, 0);
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) sigaction(signal, &previous_actions[i], nullptr);
  }
  // Delivered with the earlier disposition once this handler returns.
  raise(signal);
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits ||
      !name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  for (const char c : name.substr(kTemporaryPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool RemoveIfAbandoned(int folder, const std::string& name) {
  const int handle =
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) return false;
  struct stat held, named;
  // A run holds a lock on its file for as long as it uses it; the name must still be the file
  // that was locked.
  const bool abandoned = fstat(handle, &held) == 0 && S_ISREG(held.st_mode) &&
                         flock(handle, LOCK_EX | LOCK_NB) == 0 &&
                         fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_ino == held.st_ino && named.st_dev == held.st_dev;
  const bool removed = abandoned && unlinkat(folder, name.c_str(), 0) == 0;
  close(handle);
  return removed;
}

InterruptCleanup::InterruptCleanup() {
  if (cleanup_scopes++ > 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    installed[i] = sigaction(kSignals[i], nullptr, &previous_actions[i]) == 0 &&
                   previous_actions[i].sa_handler != SIG_IGN &&
                   sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

InterruptCleanup::~InterruptCleanup() {
  if (--cleanup_scopes > 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed[i]) sigaction(kSignals[i], &previous_actions[i], nullptr);
  }
}

std::unique_ptr<OutputFile> OutputFile::Create(int folder, const std::string& name,
                                               const std::optional<struct stat>& existing,
                                               std::string shown, int32_t buffer_size,
                                               bool flush_out, bool replace_read_only) {
  if (existing && S_ISDIR(existing->st_mode)) return nullptr;
  const bool replaces_file = existing && S_ISREG(existing->st_mode);
  const bool read_only = replaces_file && !(existing->st_mode & S_IWUSR);
  if (read_only && !replace_read_only) return nullptr;

  const int own_folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (own_folder < 0) return nullptr;
  std::string temporary;
  int handle = -1;
  if (UnnamedFilesCanBeNamed())
    handle = openat(own_folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  for (int attempt = 0; handle < 0 && attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName();
    Publish(own_folder, temporary);
    handle = openat(own_folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) Withdraw(own_folder, temporary);
    if (handle < 0 && errno != EEXIST) break;
  }
  if (handle < 0) {
    close(own_folder);
    return nullptr;
  }
  flock(handle, LOCK_EX);
  // A replaced file keeps its permissions, as it would when overwritten in place; a read-only
  // one that may be replaced becomes writable, as when its attribute is cleared.
  if (replaces_file) fchmod(handle, (existing->st_mode & 0777) | (read_only ? S_IWUSR : 0));
  return std::unique_ptr<OutputFile>(new OutputFile(handle, own_folder, name, std::move(temporary),
                                                    std::move(shown), buffer_size, flush_out));
}

OutputFile::OutputFile(int handle, int folder, std::string name, std::string temporary,
                       std::string shown, int32_t buffer_size, bool flush_out)
    : handle_(handle),
      folder_(folder),
      name_(std::move(name)),
      temporary_(std::move(temporary)),
      shown_(std::move(shown)) {
  file_.emplace(handle_);
  buffer_.emplace(*file_, buffer_size);
  buffer_->SetFlushOnDestroy(flush_out);
}

OutputFile::~OutputFile() {
  if (!committed_) {
    FlushFile();
    close(handle_);
    // An unnamed file goes with its descriptor.
    if (!temporary_.empty()) {
      unlinkat(folder_, temporary_.c_str(), 0);
      Withdraw(folder_, temporary_);
    }
  }
  close(folder_);
}

void OutputFile::FlushFile() {
  buffer_.reset();  // writes what is left and, when asked to, puts the data on the disk
  file_.reset();
}

void OutputFile::CannotWrite(int error) const {
  throw ECantWriteUCF("cannot write " + shown_ + ": " + std::strerror(error));
}

size_t OutputFile::Write(const uint8_t* data, size_t size) {
  errno = 0;
  const size_t written = buffer_->Write(data, size);
  if (written != size) CannotWrite(errno != 0 ? errno : ENOSPC);
  return written;
}

void OutputFile::Finish() {
  errno = 0;
  if (!buffer_->FlushBuffer()) CannotWrite(errno != 0 ? errno : ENOSPC);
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

bool OutputFile::LinkTemporary() {
  const std::string proc = "/proc/self/fd/" + std::to_string(handle_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryName();
    Publish(folder_, name);
    if (linkat(AT_FDCWD, proc.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = std::move(name);
      return true;
    }
    Withdraw(folder_, name);
    if (errno != EEXIST) return false;
  }
  return false;
}

bool OutputFile::Replace() {
  struct stat there;
  const bool file_there =
      fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode);
  if (file_there &&
      renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) == 0) {
    // The old file now has the hidden name. Should anything but a file have taken the target's
    // place meanwhile, it is put back.
    if (unlinkat(folder_, temporary_.c_str(), 0) != 0 && errno != ENOENT) {
      renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE);
      return false;
    }
  } else if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
    return false;
  }
  Withdraw(folder_, temporary_);
  temporary_.clear();
  return true;
}

bool OutputFile::Commit() {
  FlushFile();
  bool named;
  if (temporary_.empty()) {
    const std::string proc = "/proc/self/fd/" + std::to_string(handle_);
    named = linkat(AT_FDCWD, proc.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    // An existing target is replaced through a hidden name.
    if (!named && errno == EEXIST) named = LinkTemporary() && Replace();
  } else {
    named = Replace();
  }
  if (!named && !temporary_.empty()) {
    unlinkat(folder_, temporary_.c_str(), 0);
    Withdraw(folder_, temporary_);
  }
  close(handle_);
  committed_ = true;  // named, or removed
  return named;
}

}  // namespace archive

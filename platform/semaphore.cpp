#include "platform/semaphore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/folders.h"

namespace platform {
namespace {

// Lock files are named "sem-" + the name with every byte outside [A-Za-z0-9._-] written as %XX;
// a name that would not fit a file name keeps its first part and gains a hash of the whole.
std::string LockFileName(const std::string& name) {
  std::string file = "sem-";
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '_' || c == '-';
    if (plain) {
      file += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      file += escaped;
    }
  }
  constexpr std::size_t kMaxFileName = 255;
  if (file.size() > kMaxFileName) {
    std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
    for (unsigned char c : name) {
      hash = (hash ^ c) * 0x100000001b3;
    }
    char suffix[18];
    std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(hash));
    file.resize(kMaxFileName - 17);
    file += suffix;
  }
  return file;
}

class Semaphore : public KernelObject {
 public:
  explicit Semaphore(int lock_fd) : fd_(lock_fd) {}
  ~Semaphore() override { close(fd_); }  // drops a lock still held

  // Takes the unit without waiting; false when another handle holds it.
  bool TryTake() {
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return false;
    }
    held_ = true;
    return true;
  }

  DWORD Wait(DWORD milliseconds) override {
    if (milliseconds == INFINITE) {
      if (held_) {
        // The one unit is ours: no one could ever give it back to this wait.
        SetLastError(ERROR_POSSIBLE_DEADLOCK);
        return WAIT_FAILED;
      }
      while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
          FailWithErrno(errno);
          return WAIT_FAILED;
        }
      }
      held_ = true;
      return WAIT_OBJECT_0;
    }
    // flock has no time-out: poll, a few milliseconds at a time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (!held_ && TryTake()) return WAIT_OBJECT_0;
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          deadline - now, std::chrono::milliseconds(5)));
    }
  }

  bool Release() {
    if (!held_) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return false;
    }
    if (flock(fd_, LOCK_UN) != 0) return FailWithErrno(errno);
    held_ = false;
    return true;
  }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace

std::string SemaphoreFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/yesaria";
  return "/tmp/yesaria-locks-" + std::to_string(getuid());
}

HANDLE CreateSemaphoreA(long initial_count, long maximum_count, const std::string& name) {
  if (maximum_count != 1 || (initial_count != 0 && initial_count != 1) || name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An existing folder must be ours and closed to others, or another user could hold (or
  // free) our semaphores.
  const std::string folder = SemaphoreFolder();
  if (!MakePrivateFolder(folder)) return nullptr;
  std::string path = folder + "/" + LockFileName(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    FailWithErrno(errno);
    return nullptr;
  }
  auto* semaphore = new Semaphore(fd);
  bool free = semaphore->TryTake();
  if (free && initial_count == 1) semaphore->Release();
  SetLastError(free ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return semaphore;
}

bool ReleaseSemaphore(HANDLE semaphore, long release_count, long* previous_count) {
  auto* object = dynamic_cast<Semaphore*>(semaphore);
  if (object == nullptr || release_count != 1) {
    SetLastError(object == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!object->Release()) return false;
  if (previous_count != nullptr) *previous_count = 0;
  return true;
}

}  // namespace platform

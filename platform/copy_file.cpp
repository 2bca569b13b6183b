/*
 * Copies a file so that the target is replaced whole or not at all. CopyFileA maps both DOS paths
 * to host paths, opens the source and checks it against any existing target. WriteCopy then writes
 * the bytes, the DOS attribute and the timestamps into a new temporary file beside the target and
 * renames it into place. Each failure returns false through SetLastError, FailWithErrno or
 * FailWithPathErrno, and a temporary left by a failed copy is unlinked.
 */
#include "platform/copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/file_attributes.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // A negative descriptor, as from a failed open, is never closed; copying is deleted so only one
  // object closes it.
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool CopyBytes(int from, int to) {
  for (;;) {
    // Copies up to 1 GiB per call; a return of 0 means end of file, and the loop repeats until
    // then.
    ssize_t moved = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (moved == 0) return true;
    if (moved > 0) continue;
    if (errno == EINTR) continue;
    // Only errors meaning these files cannot be copied this way fall through to the buffered copy;
    // any other errno fails at once.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      return FailWithErrno(errno);
    }
    break;  // the file systems cannot copy between themselves: copy through a buffer
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailWithErrno(errno);
    }
    // write may accept fewer bytes than asked, so the rest of the chunk is written in further
    // calls; EINTR retries the same remainder.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return FailWithErrno(errno);
      }
      done += put;
    }
  }
}

// Creates a new file beside `target` with the permissions `mode` (before the umask); its path
// goes to `temporary`.
int CreateBeside(const std::string& target, mode_t mode, std::string& temporary) {
  std::size_t slash = target.find_last_of('/');
  // Example: /w/app.dll gives the prefix /w/.app.dll. and a temporary such as
  // /w/.app.dll.0a1b2c3d, hidden and in the same folder, so the rename never crosses file systems.
  std::string prefix = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    temporary = prefix + suffix;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // O_EXCL turns a name collision into a retry with a new suffix; any other open error is
    // recorded against the temporary path and -1 returned.
    if (fd >= 0 || errno != EEXIST) {
      if (fd < 0) FailWithPathErrno(errno, temporary);
      return fd;
    }
  }
  // One hundred collisions in a row end with EEXIST.
  FailWithErrno(EEXIST);
  return -1;
}

// Writes the copy of the open file `from` (described by `info`) to a temporary file beside
// `target`, then renames it over `target` (only when `target` does not exist, with
// `no_replace`).
bool WriteCopy(int from, const struct stat& info, const std::string& target, bool no_replace) {
  std::string temporary;
  // Only the permission bits of the source are kept; the file type and the set-id and sticky bits
  // are masked off.
  Descriptor to(CreateBeside(target, info.st_mode & 0777, temporary));
  if (to.get() < 0) return false;
  bool done = CopyBytes(from, to.get());
  if (done) {
    char value[4096];
    // The DOS attribute is copied when the source has one; a missing attribute or a failed set
    // does not fail the copy.
    ssize_t length = fgetxattr(from, kDosAttributeName, value, sizeof value);
    if (length > 0)
      fsetxattr(to.get(), kDosAttributeName, value, static_cast<std::size_t>(length), 0);
    // The times are set after all writes, so no later write can change the modification time.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(to.get(), times) != 0) done = FailWithErrno(errno);
  }
  if (done && renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                        no_replace ? RENAME_NOREPLACE : 0) != 0) {
    done = FailWithErrno(errno);
  }
  // Any failure after the temporary was created removes it and leaves the target untouched.
  if (!done) unlink(temporary.c_str());
  return done;
}

}  // namespace

bool CopyFileA(const std::string& existing, const std::string& new_file, bool fail_if_exists) {
  auto source = HostPath(existing);
  auto target = HostPath(new_file);
  // A path with no host form sets path-not-found directly, as there is no errno to report.
  if (!source || !target) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  Descriptor from(open(source->c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) return FailWithPathErrno(errno, *source);
  struct stat info;
  if (fstat(from.get(), &info) != 0) return FailWithErrno(errno);
  if (S_ISDIR(info.st_mode)) return FailWithErrno(EACCES);

  struct stat old;
  if (stat(target->c_str(), &old) == 0) {
    // Copying a file onto itself, even under another name, is refused by comparing device and
    // inode.
    if (old.st_dev == info.st_dev && old.st_ino == info.st_ino) return FailWithErrno(EBUSY);
    if (fail_if_exists) return FailWithErrno(EEXIST);
    // The rename would replace even a read-only file, so a target without the owner's write bit is
    // refused here.
    if (S_ISDIR(old.st_mode) || !(old.st_mode & S_IWUSR)) return FailWithErrno(EACCES);
  } else if (errno != ENOENT) {
    return FailWithPathErrno(errno, *target);
  }
  return WriteCopy(from.get(), info, *target, fail_if_exists);
}

}  // namespace platform

/*
 * Reads the files of a disc through a descriptor opened without following a symbolic link, and
 * turns any difference from the size and last-write time recorded earlier into a DiscError.
 * SourceFile checks the stamp when it opens the file, counts the bytes Read returns against the
 * expected size, and checks the stamp again at end of file. CopyFileTo drains one SourceFile into
 * a descriptor in chunks of one mebibyte.
 */
#include "tools/mkdisc/source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tools/mkdisc/disc_content.h"

namespace tools {
namespace {

constexpr std::size_t kChunk = 1 << 20;

// The mode is not compared: only the size and the last-write time, down to the nanosecond, decide
// whether a file is the one examined.
bool SameStamp(const FileStamp& a, const struct stat& b) {
  return a.size == static_cast<std::uint64_t>(b.st_size) && a.modified.tv_sec == b.st_mtim.tv_sec &&
         a.modified.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

FileStamp StampOf(const std::filesystem::path& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    throw DiscError("cannot read " + path.string() + ": " + std::strerror(errno));
  return {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint32_t>(st.st_mode),
          st.st_mtim};
}

SourceFile::SourceFile(const std::filesystem::path& path, const FileStamp& expected)
    : path_(path), expected_(expected) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so the S_ISREG check below can
  // reject it; O_NOFOLLOW makes the open fail on a final symbolic link.
  fd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) Failed("cannot read");
  try {
    struct stat st;
    if (fstat(fd_, &st) != 0) Failed("cannot read");
    if (!S_ISREG(st.st_mode)) throw DiscError(path_.string() + " is not a regular file");
    if (!SameStamp(expected_, st)) Changed();
  } catch (...) {
    close(fd_);
    throw;
  }
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) close(fd_);
}

void SourceFile::Failed(const char* what) const {
  throw DiscError(std::string(what) + " " + path_.string() + ": " + std::strerror(errno));
}

void SourceFile::Changed() const {
  throw DiscError(path_.string() +
                  " changed while mkdisc read it (its size or date is not what it was): make the "
                  "disc again once nothing writes to its files");
}

void SourceFile::CheckUnchanged() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) Failed("cannot read");
  if (!SameStamp(expected_, st)) Changed();
}

std::size_t SourceFile::Read(unsigned char* buffer, std::size_t size) {
  ssize_t got;
  while ((got = read(fd_, buffer, size)) < 0 && errno == EINTR) {
  }
  if (got < 0) Failed("cannot read");
  read_ += static_cast<std::uint64_t>(got);
  // A file that grew fails as soon as more bytes than expected arrive; one that shrank fails at
  // end of file. For example, with 100 bytes expected, reading 90 and then 0 fails.
  if (read_ > expected_.size || (got == 0 && read_ != expected_.size)) Changed();
  if (got == 0) CheckUnchanged();
  return static_cast<std::size_t>(got);
}

void SourceFile::Rewind() {
  if (lseek(fd_, 0, SEEK_SET) != 0) Failed("cannot read");
  read_ = 0;
}

void CopyFileTo(SourceFile& source, int out, const std::filesystem::path& out_path) {
  auto buffer = std::make_unique<unsigned char[]>(kChunk);
  while (const std::size_t got = source.Read(buffer.get(), kChunk)) {
    for (std::size_t done = 0; done < got;) {
      const ssize_t n = write(out, buffer.get() + done, got - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw DiscError("cannot write " + out_path.string() + ": " + std::strerror(errno));
      done += static_cast<std::size_t>(n);
    }
  }
}

}  // namespace tools

// The files a disc is made of, read so that the disc holds exactly what was examined: never
// through a symbolic link, and only when a file kept its size and last-write time from the
// moment it was examined to the end of its reading.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tools {

struct FileStamp {
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // st_mode: type and permission bits
  timespec modified{};     // last-write time
};

// The stamp of `path` itself (a symbolic link is not followed); DiscError when it cannot be
// examined.
FileStamp StampOf(const std::filesystem::path& path);

// A regular file opened for reading without following a symbolic link. DiscError when it
// cannot be opened or read, or when it is no longer what `expected` describes: a file that
// changed while it was read would put a wrong or inconsistent entry on the disc.
class SourceFile {
 public:
  SourceFile(const std::filesystem::path& path, const FileStamp& expected);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Up to `size` bytes; 0 at the end of the file, once it is found unchanged.
  std::size_t Read(unsigned char* buffer, std::size_t size);
  // Back to the first byte.
  void Rewind();

 private:
  [[noreturn]] void Failed(const char* what) const;
  [[noreturn]] void Changed() const;
  void CheckUnchanged() const;

  std::filesystem::path path_;
  FileStamp expected_;
  int fd_ = -1;
  std::uint64_t read_ = 0;
};

// Copies the whole of `source` to the file descriptor `out`.
void CopyFileTo(SourceFile& source, int out, const std::filesystem::path& out_path);

}  // namespace tools

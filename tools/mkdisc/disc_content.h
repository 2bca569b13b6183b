// The content of a disc's archive: the files of one folder, checked against what the launcher
// can extract and install.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace tools {

// A disc that cannot be built; the message says why.
class DiscError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

struct ContentFile {
  std::string name;            // the file's name, as stored in the archive
  std::filesystem::path path;  // where it is read from
  std::uint64_t size = 0;
  std::uint32_t mode = 0;    // st_mode: type and permission bits
  std::time_t modified = 0;  // last-write time
};

// The files of `folder`, sorted by name. Raises DiscError when the launcher could not work
// with them: a missing folder, a subfolder or anything but a file (the launcher extracts every
// entry into one folder), a name Windows cannot hold, two names that differ only in case (the
// working folder compares names without regard to case), a file of 4 GiB or more, no
// "clist.dat", a "clist.dat" line that is empty, has a folder part or "..", or names no file
// of the folder, and no viewer (a file with ".UZY" in its name).
std::vector<ContentFile> ReadContent(const std::filesystem::path& folder);

}  // namespace tools

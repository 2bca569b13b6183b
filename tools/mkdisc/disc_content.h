// What a disc is made of: the content folder, whose files the launcher's archive carries, and
// the viewer's data folder, copied beside the launcher; each checked against what the
// launcher and the disc can hold.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tools/mkdisc/source_file.h"

namespace tools {

// A disc that cannot be built; the message says why.
class DiscError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

struct ContentFile {
  std::string name;            // in the archive, or the path inside the data folder
  std::filesystem::path path;  // where it is read from
  FileStamp stamp;             // as examined; the file must keep it until it is read
};

// The files of `folder`, sorted by name. Raises DiscError when the launcher could not work
// with them: a missing folder, a symbolic link (what it points to may be any file of the
// machine that makes the disc), a subfolder or anything but a regular file (the launcher
// extracts every entry into one folder), a name Windows cannot hold, two names that differ
// only in case (the working folder compares names without regard to case), a file of 4 GiB
// or more, no "clist.dat", a "clist.dat" line that is empty, has a folder part or "..", or
// names no file of the folder, and no viewer (a file with ".UZY" in its name). A file that
// "clist.dat" does not name is added to `warnings`: it is extracted but never installed.
std::vector<ContentFile> ReadContent(const std::filesystem::path& folder,
                                     std::vector<std::string>& warnings);

// The folders and regular files under `folder`, each folder before what it holds, named by
// their paths inside it ("yesaria/012.jpg"). DiscError naming every symbolic link and every
// entry that is neither a folder nor a regular file (a pipe, a device).
std::vector<ContentFile> ReadDataFolder(const std::filesystem::path& folder);

}  // namespace tools

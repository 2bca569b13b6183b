/*
 * Builds the disc in a private mkdtemp folder inside the disc folder, and moves its entries into
 * place only when Commit is called. The destructor always removes what remains of the staging
 * folder. Before Commit, that is the whole unfinished build. After Commit, it is only the earlier
 * folders that were exchanged out.
 */
#include "tools/mkdisc/disc_staging.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/mkdisc/disc_content.h"

namespace tools {

namespace fs = std::filesystem;

DiscStaging::DiscStaging(const fs::path& disc) : disc_(disc) {
  std::error_code error;
  // create_directories returns false for a folder that already exists, so made_disc_ is true only
  // when this call made it. The is_directory check below then accepts an existing folder as well
  // as a new one.
  made_disc_ = fs::create_directories(disc_, error);
  if (!fs::is_directory(disc_, error))
    throw DiscError("cannot create the disc folder " + disc_.string());
  std::string pattern = (disc_ / ".mkdisc.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in pattern's own buffer, so after the call pattern holds the
  // created folder's name.
  if (!mkdtemp(pattern.data())) {
    const std::string reason = std::strerror(errno);
    if (made_disc_) fs::remove(disc_, error);
    throw DiscError("cannot create a folder in " + disc_.string() + ": " + reason);
  }
  staging_ = pattern;
  // mkdtemp makes it private; the disc's folders are readable by everyone.
  fs::permissions(staging_,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
}

DiscStaging::~DiscStaging() {
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
  if (made_disc_ && !committed_) fs::remove(disc_, ignored);  // only when empty
}

void DiscStaging::Commit() {
  for (const auto& entry : fs::directory_iterator(staging_)) {
    const fs::path target = disc_ / entry.path().filename();
    std::error_code error;
    // RENAME_EXCHANGE needs both paths to exist, so it is used only when a folder meets an earlier
    // folder of the same name; symlink_status keeps a link to a folder from counting as one.
    // Everything else is renamed, which replaces an earlier file but cannot replace a non-empty
    // earlier folder.
    const bool folder = entry.is_directory() && fs::is_directory(fs::symlink_status(target, error));
    const int moved = folder ? renameat2(AT_FDCWD, entry.path().c_str(), AT_FDCWD, target.c_str(),
                                         RENAME_EXCHANGE)
                             : rename(entry.path().c_str(), target.c_str());
    if (moved != 0)
      throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
  }
  committed_ = true;
  // What is left are the earlier folders that were exchanged.
}

}  // namespace tools

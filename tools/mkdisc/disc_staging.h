// A disc is made in a hidden folder inside the disc folder; only when everything has been
// written do its entries take their places in the disc folder, each replacing an earlier one of
// the same name. A failed build leaves the disc folder as it was.
#pragma once

#include <filesystem>

namespace tools {

class DiscStaging {
 public:
  // Creates `disc` when it does not exist, and the staging folder inside it. DiscError when
  // either cannot be made.
  explicit DiscStaging(const std::filesystem::path& disc);
  // Without Commit: removes the staging folder, and the disc folder when this made it.
  ~DiscStaging();
  DiscStaging(const DiscStaging&) = delete;
  DiscStaging& operator=(const DiscStaging&) = delete;

  // Where the disc's entries are written, named as they are to be named in the disc folder.
  const std::filesystem::path& Path() const { return staging_; }

  // Moves every entry of the staging folder into the disc folder: a file by renaming it over
  // the earlier one, a folder by exchanging it with the earlier one, which is then removed.
  void Commit();

 private:
  std::filesystem::path disc_;
  std::filesystem::path staging_;
  bool made_disc_ = false;
  bool committed_ = false;
};

}  // namespace tools

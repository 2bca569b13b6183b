// The folder of the catalogue's photographs, listed once and indexed by name. A piece's
// photographs are the JPEG files whose names begin with its number: "012.jpg", "012b.JPG" and
// also "0120.jpg" for the piece 012, letters compared without regard to case. The group code
// takes no part in the name, so two pieces of different groups with one number share them.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace viewer {

class Photographs {
 public:
  // Lists the files of the folder `dos_folder` (ending in "\") whose names end in ".jpg" in
  // either case. A folder that does not exist holds none.
  explicit Photographs(const std::string& dos_folder);

  // The names beginning with `number`, in a stable order: sorted without regard to case, names
  // that differ only in case in byte order. At most `limit` names: the first ones.
  std::vector<std::string> Beginning(const QString& number, std::size_t limit) const;

  struct Entry {
    std::string folded;  // the name with its case folded, UTF-8
    std::string name;
  };

 private:
  std::vector<Entry> entries_;  // by folded name, then by name
};

}  // namespace viewer

// File listing by pattern, one name at a time: First takes a DOS pattern ("C:\dir\123*.jpg")
// and gives the first matching file name, Next the following ones; both give empty text when no
// name is left. Names come without their folder, sorted without regard to case.
#pragma once

#include <string>
#include <vector>

namespace viewer::forms {

class FileListing {
 public:
  std::string First(const std::string& dos_pattern);
  std::string Next();

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
};

}  // namespace viewer::forms

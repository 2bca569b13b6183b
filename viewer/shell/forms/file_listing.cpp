/*
 * First takes a snapshot of the whole listing; Next steps through it, so files added later appear
 * only after First is called again.
 */
#include "viewer/shell/forms/file_listing.h"

#include "platform/paths.h"

namespace viewer::forms {

std::string FileListing::First(const std::string& dos_pattern) {
  names_ = platform::ListFiles(dos_pattern);
  next_ = 0;
  return Next();
}

std::string FileListing::Next() {
  return next_ < names_.size() ? names_[next_++] : std::string();
}

}  // namespace viewer::forms

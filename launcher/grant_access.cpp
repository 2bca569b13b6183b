#include "launcher/grant_access.h"

#include <exception>

namespace launcher {

void GrantAccess(TNTFileSecurity& fs, const std::string& path) {
  try {
    fs.SetFileName("");
    fs.SetFileName(path);
    const int index = fs.AddAccount(fs.ComputerName(), "EVERYONE");
    fs.SetDirectoryRights(index, {srRead});
    fs.SetFileRights(index, {srRead, srExecute});
    fs.WriteSecurity();
  } catch (const std::exception&) {
    // A component that cannot be opened to everyone still serves the user who installed it.
  }
}

}  // namespace launcher

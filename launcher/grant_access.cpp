#include "launcher/grant_access.h"

#include <exception>

namespace launcher {
namespace {

// Watches the outcome of reading the ACL while the caller's own handler still hears it.
class ReadOutcome {
 public:
  explicit ReadOutcome(TNTFileSecurity& fs) : fs_(fs), previous_(fs.OnGetSecurity) {
    fs_.OnGetSecurity = [this](TNTFileSecurity& sender, uint32_t error, uint32_t location) {
      error_ = error;
      if (previous_) previous_(sender, error, location);
    };
  }
  ~ReadOutcome() { fs_.OnGetSecurity = previous_; }
  ReadOutcome(const ReadOutcome&) = delete;
  ReadOutcome& operator=(const ReadOutcome&) = delete;

  bool Complete() const { return error_ == 0; }

 private:
  TNTFileSecurity& fs_;
  TNTFileSecurityEvent previous_;
  uint32_t error_ = kErrorNoFileName;  // nothing read yet
};

}  // namespace

void GrantAccess(TNTFileSecurity& fs, const std::string& path) {
  try {
    fs.SetFileName("");
    {
      ReadOutcome read(fs);
      fs.SetFileName(path);
      // The list of a read that stopped short lacks the entries after the failing one; written
      // back, it would take their rights away (the owner's group, named users).
      if (!read.Complete()) return;
    }
    const int index = fs.AddAccount(fs.ComputerName(), "EVERYONE");
    fs.SetDirectoryRights(index, {srRead});
    fs.SetFileRights(index, {srRead, srExecute});
    fs.WriteSecurity();
  } catch (const std::exception&) {
    // A component that cannot be opened to everyone still serves the user who installed it.
  }
}

}  // namespace launcher

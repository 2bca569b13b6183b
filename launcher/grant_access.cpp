#include "launcher/grant_access.h"

#include <exception>

#include "platform/system_message.h"

namespace launcher {
namespace {

// Watches the outcome of one of the component's events while the caller's own handler still
// hears it.
class Outcome {
 public:
  Outcome(TNTFileSecurityEvent& event) : event_(event), previous_(event) {
    event_ = [this](TNTFileSecurity& sender, uint32_t error, uint32_t location) {
      error_ = error;
      if (previous_) previous_(sender, error, location);
    };
  }
  ~Outcome() { event_ = previous_; }
  Outcome(const Outcome&) = delete;
  Outcome& operator=(const Outcome&) = delete;

  // "" when the step completed, else why it did not.
  std::string Failure() const {
    switch (error_) {
      case 0:
        return "";
      case kErrorVolumeWithoutAcls:
        return "the volume keeps no access-control lists";
      case kErrorEmptyAcl:
        return "the file has an empty access-control list";
      default:
        return platform::SystemMessage(error_);
    }
  }

 private:
  TNTFileSecurityEvent& event_;
  TNTFileSecurityEvent previous_;
  uint32_t error_ = kErrorNoFileName;  // the step did not report
};

}  // namespace

std::string GrantAccess(TNTFileSecurity& fs, const std::string& path) {
  try {
    fs.SetFileName("");
    {
      Outcome read(fs.OnGetSecurity);
      fs.SetFileName(path);
      // The list of a read that stopped short lacks the entries after the failing one; written
      // back, it would take their rights away (the owner's group, named users).
      if (std::string failure = read.Failure(); !failure.empty()) return failure;
    }
    for (int i = 0; i < static_cast<int>(fs.Accounts().size()); ++i) {
      if (fs.Accounts()[static_cast<size_t>(i)] == "EVERYONE") fs.SetFileRights(i, {});
    }
    const int index = fs.AddAccount(fs.ComputerName(), "EVERYONE");
    fs.SetDirectoryRights(index, {srRead});
    fs.SetFileRights(index, {srRead, srExecute});
    Outcome write(fs.OnSetSecurity);
    fs.WriteSecurity();
    return write.Failure();
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace launcher

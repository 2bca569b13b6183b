// mkdisc: builds a disc folder: the launcher with the archive of a content folder at its end,
// and beside it, when asked, the viewer's data folder and the splash picture.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/component_list.h"
#include "launcher/disc_signatures.h"
#include "tools/mkdisc/disc_archive.h"
#include "tools/mkdisc/disc_content.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: mkdisc --launcher FILE --content DIR --out DISCDIR [--name FILE] [--data FOLDER]\n"
    "              [--splash wait.bmp]\n"
    "Writes DISCDIR/FILE (default \"extractor\"): the launcher followed by an archive of every\n"
    "file of DIR, which holds \"clist.dat\" and the viewer under a \".UZY\" name.\n"
    "  --data FOLDER     copies the viewer's data folder to DISCDIR/Yesaria\n"
    "  --splash FILE     copies a BMP picture to DISCDIR/wait.bmp, the launcher's splash\n";

struct Options {
  fs::path launcher;
  fs::path content;
  fs::path out;
  std::string name = "extractor";
  std::optional<fs::path> data;
  std::optional<fs::path> splash;
};

class UsageError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool have_launcher = false, have_content = false, have_out = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (i + 1 == arguments.size()) throw UsageError("missing value after " + option);
    const std::string& value = arguments[++i];
    if (option == "--launcher") {
      options.launcher = value;
      have_launcher = true;
    } else if (option == "--content") {
      options.content = value;
      have_content = true;
    } else if (option == "--out") {
      options.out = value;
      have_out = true;
    } else if (option == "--name") {
      options.name = value;
    } else if (option == "--data") {
      options.data = value;
    } else if (option == "--splash") {
      options.splash = value;
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  if (!have_launcher || !have_content || !have_out)
    throw UsageError("--launcher, --content and --out are needed");
  if (std::optional<std::string> problem = launcher::ComponentNameProblem(options.name))
    throw UsageError("--name " + *problem + ": it names the launcher's file in DISCDIR");
  return options;
}

[[noreturn]] void Failed(const std::string& what) {
  throw DiscError(what + ": " + std::strerror(errno));
}

// A file written under a temporary name in its folder and renamed over `target` once it is
// complete, so a failed build never leaves a partial file under the final name.
class SafeOutput {
 public:
  explicit SafeOutput(const fs::path& target) : target_(target) {
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
    const int fd = mkstemp(pattern.data());
    if (fd < 0) Failed("cannot create a file in " + target.parent_path().string());
    temporary_ = pattern;
    file_ = fdopen(fd, "w+b");
    if (!file_) Failed("cannot write " + temporary_.string());
  }
  ~SafeOutput() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }
  SafeOutput(const SafeOutput&) = delete;
  SafeOutput& operator=(const SafeOutput&) = delete;

  std::FILE* File() { return file_; }

  // Puts the data on the disk, gives the file `mode` and its final name.
  void Commit(mode_t mode) {
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0 || fchmod(fileno(file_), mode) != 0)
      Failed("cannot write " + temporary_.string());
    std::fclose(file_);
    file_ = nullptr;
    if (rename(temporary_.c_str(), target_.c_str()) != 0)
      Failed("cannot write " + target_.string());
    temporary_.clear();
  }

 private:
  fs::path target_;
  fs::path temporary_;
  std::FILE* file_ = nullptr;
};

void CopyInto(std::FILE* out, const fs::path& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) Failed("cannot read " + source.string());
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got != 0 && std::fwrite(buffer.data(), 1, got, out) != got) Failed("cannot write the disc");
  }
  if (in.bad()) Failed("cannot read " + source.string());
}

void RequireFile(const fs::path& path, const std::string& role) {
  std::error_code error;
  if (!fs::is_regular_file(path, error))
    throw DiscError(role + " " + path.string() + " is no file");
}

// The splash is shown as a Windows bitmap, which starts with "BM".
void CheckSplash(const fs::path& splash) {
  RequireFile(splash, "the splash picture");
  char magic[2] = {};
  std::ifstream(splash, std::ios::binary).read(magic, 2);
  if (magic[0] != 'B' || magic[1] != 'M')
    throw DiscError("the splash picture " + splash.string() + " is no BMP picture");
}

void WriteLauncher(const Options& options, const std::vector<ContentFile>& files) {
  SafeOutput out(options.out / options.name);
  CopyInto(out.File(), options.launcher);
  WriteDiscArchive(out.File(), files,
                   {launcher::kDiscCentralHeaderSignature, launcher::kDiscLocalHeaderSignature,
                    launcher::kDiscEndRecordSignature});
  out.Commit(0755);
}

void WriteSplash(const Options& options) {
  SafeOutput out(options.out / "wait.bmp");
  CopyInto(out.File(), *options.splash);
  out.Commit(0644);
}

// Copies the data folder to DISCDIR/Yesaria: first under a temporary name, then in place of
// an earlier copy.
void WriteData(const Options& options) {
  const fs::path target = options.out / "Yesaria";
  std::string pattern = (options.out / ".Yesaria.XXXXXX").string();
  if (!mkdtemp(pattern.data())) Failed("cannot create a folder in " + options.out.string());
  const fs::path temporary = pattern;
  try {
    fs::copy(*options.data, temporary, fs::copy_options::recursive);
    fs::permissions(temporary, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    fs::remove_all(target);
    fs::rename(temporary, target);
  } catch (const fs::filesystem_error& e) {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    throw DiscError("cannot copy the data folder: " + std::string(e.what()));
  }
}

int Run(const std::vector<std::string>& arguments) {
  const Options options = ParseOptions(arguments);
  // Everything is checked before anything is written.
  RequireFile(options.launcher, "the launcher");
  const std::vector<ContentFile> files = ReadContent(options.content);
  std::error_code error;
  if (options.data && !fs::is_directory(*options.data, error))
    throw DiscError("the data folder " + options.data->string() + " does not exist");
  if (options.splash) CheckSplash(*options.splash);
  fs::create_directories(options.out, error);
  if (!fs::is_directory(options.out, error))
    throw DiscError("cannot create the disc folder " + options.out.string());

  WriteLauncher(options, files);
  if (options.data) WriteData(options);
  if (options.splash) WriteSplash(options);
  std::cout << (options.out / options.name).string() << ": the launcher and " << files.size()
            << " files\n";
  return kDone;
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
    std::cout << tools::kUsageText;
    return tools::kDone;
  }
  try {
    return tools::Run(arguments);
  } catch (const tools::UsageError& e) {
    std::cerr << "mkdisc: " << e.Message() << "\n" << tools::kUsageText;
    return tools::kUsage;
  } catch (const std::exception& e) {
    std::cerr << "mkdisc: " << e.what() << "\n";
    return tools::kRefused;
  }
}

// mkdisc: builds a disc folder: the launcher with the archive of a content folder at its end,
// and beside it, when asked, the viewer's data folder and the splash picture.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "launcher/component_list.h"
#include "launcher/disc_signatures.h"
#include "tools/common/tool_options.h"
#include "tools/mkdisc/data_check.h"
#include "tools/mkdisc/disc_archive.h"
#include "tools/mkdisc/disc_content.h"
#include "tools/mkdisc/disc_staging.h"
#include "tools/mkdisc/iso_image.h"
#include "tools/mkdisc/portable_bundle.h"
#include "tools/mkdisc/source_file.h"

namespace fs = std::filesystem;

namespace tools {
namespace {

// These are the exit statuses the usage text promises; kUsage is also handed to RunTool through
// ToolInfo.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: mkdisc --launcher FILE --content DIR --out DISCDIR [--name FILE] [--data FOLDER]\n"
    "              [--splash wait.bmp] [--no-check] [--portable] [--iso FILE.iso [--label L]]\n"
    "Writes DISCDIR/FILE (default \"extractor\"): the launcher followed by an archive of every\n"
    "file of DIR, which holds \"clist.dat\" and the viewer under a \".UZY\" name.\n"
    "\n"
    "  --data FOLDER     copies the viewer's data folder to DISCDIR/Yesaria\n"
    "  --splash FILE     copies a BMP picture to DISCDIR/wait.bmp, the launcher's splash\n"
    "  --no-check        copies the data folder without checking what the viewer reads in it\n"
    "  --portable        carries the libraries and Qt plugins the programs need in DISCDIR/lib,\n"
    "                    and writes the programs without debug data\n"
    "  --iso FILE.iso    also writes the disc as an ISO 9660 image, with an autorun file\n"
    "  --label LABEL     the image's volume label: A-Z, 0-9 and _ (default YESARIA)\n"
    "  --name FILE       the launcher's file name in DISCDIR\n"
    "  -h, --help        this text\n"
    "  --version         the program's name and version\n"
    "\n"
    "Exit status: 0 done; 1 refused (bad content, unreadable or unwritable files); 2 usage\n"
    "error.\n";

// The parsed command line. data, splash, iso and label stay empty when their option is not given,
// and name defaults to "extractor".
struct Options {
  fs::path launcher;
  fs::path content;
  fs::path out;
  std::string name = "extractor";
  std::optional<fs::path> data;
  std::optional<fs::path> splash;
  bool check = true;
  bool portable = false;
  std::optional<fs::path> iso;
  std::optional<std::string> label;
};

// Options marked true take a value; the others are flags.
const std::vector<OptionSpec> kOptionSpecs = {
    {{"--launcher"}, true}, {{"--content"}, true}, {{"--out"}, true}, {{"--name"}, true},
    {{"--data"}, true},     {{"--splash"}, true},  {{"--no-check"}},  {{"--portable"}},
    {{"--iso"}, true},      {{"--label"}, true},
};

Options ParseOptions(const CommandLine& line) {
  // Every argument must belong to an option; a stray operand is a usage error.
  if (!line.operands.empty()) throw UsageError("unexpected argument " + line.operands.front());
  const std::optional<std::string> launcher = line.Value("--launcher");
  const std::optional<std::string> content = line.Value("--content");
  const std::optional<std::string> out = line.Value("--out");
  if (!launcher || !content || !out) throw UsageError("--launcher, --content and --out are needed");
  Options options;
  options.launcher = *launcher;
  options.content = *content;
  options.out = *out;
  options.name = line.Value("--name").value_or(options.name);
  if (const std::optional<std::string> data = line.Value("--data")) options.data = *data;
  if (const std::optional<std::string> splash = line.Value("--splash")) options.splash = *splash;
  options.check = !line.Has("--no-check");
  options.portable = line.Has("--portable");
  if (const std::optional<std::string> iso = line.Value("--iso")) options.iso = *iso;
  options.label = line.Value("--label");
  if (std::optional<std::string> problem = launcher::ComponentNameProblem(options.name))
    throw UsageError("--name " + *problem + ": it names the launcher's file in DISCDIR");
  if (options.label && !options.iso) throw UsageError("--label names the volume of --iso");
  // The default label is checked too, so this check runs whether or not --label was given.
  if (std::optional<std::string> problem =
          VolumeLabelProblem(options.label.value_or(kDefaultVolumeLabel)))
    throw UsageError("--label " + *problem);
  // Both paths are made absolute and canonical so that ".", ".." and symbolic links cannot hide an
  // image inside DISCDIR. When mismatch reaches out's end, out is a whole-component prefix of iso.
  // For example, out /a/disc with iso /a/disc/x.iso is refused, while /a/disc2.iso is not.
  if (options.iso) {
    const fs::path iso = fs::weakly_canonical(fs::absolute(*options.iso));
    const fs::path out = fs::weakly_canonical(fs::absolute(options.out));
    if (std::mismatch(out.begin(), out.end(), iso.begin(), iso.end()).first == out.end())
      throw UsageError("--iso must lie outside DISCDIR, which the image holds");
  }
  return options;
}

// A file named on the command line, examined through any symbolic link in its path, and read
// later only if it stays as examined.
struct NamedFile {
  fs::path path;
  FileStamp stamp;
};

NamedFile RequireFile(const fs::path& path, const std::string& role) {
  std::error_code error;
  // canonical resolves every symbolic link and fails on a missing path; the resolved path is the
  // one stamped now and read later.
  const fs::path real = fs::canonical(path, error);
  if (error || !fs::is_regular_file(real, error))
    throw DiscError(role + " " + path.string() + " is no file");
  return {real, StampOf(real)};
}

// The splash is shown as a Windows bitmap, which starts with "BM".
NamedFile CheckSplash(const fs::path& splash) {
  NamedFile file = RequireFile(splash, "the splash picture");
  char magic[2] = {};
  // A file shorter than two bytes leaves magic zeroed and is refused.
  std::ifstream(file.path, std::ios::binary).read(magic, 2);
  if (magic[0] != 'B' || magic[1] != 'M')
    throw DiscError("the splash picture " + splash.string() + " is no BMP picture");
  return file;
}

// A new file at `path` with `mode`, open for writing.
int CreateFile(const fs::path& path, mode_t mode) {
  // O_EXCL makes a second entry of the same name in one staging folder fail instead of overwriting
  // the first, for example --name wait.bmp together with --splash.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw DiscError("cannot write " + path.string() + ": " + std::strerror(errno));
  return fd;
}

void WriteLauncher(const fs::path& target, const NamedFile& launcher_file,
                   const std::vector<ContentFile>& files) {
  std::FILE* out = fdopen(CreateFile(target, 0755), "w+b");
  if (!out) throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
  // If anything below throws, closer closes the stream and its descriptor. The final fflush is
  // where write errors are reported while the file is still open.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(out, std::fclose);
  SourceFile launcher(launcher_file.path, launcher_file.stamp);
  CopyFileTo(launcher, fileno(out), target);
  // CopyFileTo writes through the descriptor rather than the stream, so the stream is moved to the
  // file's end before the archive follows the launcher's bytes.
  if (std::fseek(out, 0, SEEK_END) != 0)
    throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
  // The archive's signatures come from the launcher's own headers, so the two agree on them.
  WriteDiscArchive(out, files,
                   {launcher::kDiscCentralHeaderSignature, launcher::kDiscLocalHeaderSignature,
                    launcher::kDiscEndRecordSignature});
  if (std::fflush(out) != 0)
    throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
}

// A copy of one file that keeps its permission bits and its last-write time.
void CopyFile(const ContentFile& file, const fs::path& target) {
  // The file is created with the source's permission bits, then fchmod sets them again because
  // open's mode is reduced by the umask. futimens sets both the access and modification times to
  // the source's last-write time.
  const int fd = CreateFile(target, file.stamp.mode & 0777);
  try {
    SourceFile source(file.path, file.stamp);
    CopyFileTo(source, fd, target);
    const timespec times[2] = {file.stamp.modified, file.stamp.modified};
    if (fchmod(fd, file.stamp.mode & 0777) != 0 || futimens(fd, times) != 0)
      throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0)
    throw DiscError("cannot write " + target.string() + ": " + std::strerror(errno));
}

// The data folder as examined, under `target`.
void WriteData(const fs::path& target, const std::vector<ContentFile>& entries) {
  std::error_code error;
  // create_directory returns false without an error when target already exists, and that case is
  // refused too.
  if (!fs::create_directory(target, error))
    throw DiscError("cannot create " + target.string() + ": " + error.message());
  for (const ContentFile& entry : entries) {
    const fs::path path = target / entry.name;
    // Entries come with each folder before what it holds, so every folder exists before its files
    // are copied. Folders are made with 0755 rather than the source's mode.
    if (!S_ISDIR(entry.stamp.mode)) {
      CopyFile(entry, path);
    } else if (mkdir(path.c_str(), 0755) != 0) {
      throw DiscError("cannot create " + path.string() + ": " + std::strerror(errno));
    }
  }
}

// The bytes of every file below `folder`.
std::uintmax_t FolderSize(const fs::path& folder) {
  std::uintmax_t size = 0;
  // Only regular files add to the size; folders themselves count for nothing.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) size += entry.file_size();
  return size;
}

std::string SizeText(std::uintmax_t bytes) {
  char mebibytes[32];
  // For example, 3670016 bytes gives "3670016 bytes (3.5 MiB)".
  std::snprintf(mebibytes, sizeof mebibytes, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return std::to_string(bytes) + " bytes (" + mebibytes + " MiB)";
}

void ReportBundle(const PortableBundle& bundle) {
  std::cout << "lib/: " << bundle.libraries.size() << " libraries and " << bundle.plugins.size()
            << " Qt plugins:";
  for (const auto& [name, source] : bundle.libraries)
    std::cout << " " << name;
  std::cout << "\nleft to the customer's machine:";
  for (const std::string& name : bundle.excluded)
    std::cout << " " << name;
  std::cout << "\n";
}

int Run(const CommandLine& line) {
  const Options options = ParseOptions(line);
  // Everything is checked before anything is written.
  const NamedFile launcher_file = RequireFile(options.launcher, "the launcher");
  std::vector<std::string> warnings;
  std::vector<ContentFile> files = ReadContent(options.content, warnings);
  const std::vector<ContentFile> data =
      options.data ? ReadDataFolder(*options.data) : std::vector<ContentFile>{};
  const std::optional<NamedFile> splash =
      options.splash ? std::optional(CheckSplash(*options.splash)) : std::nullopt;
  // --no-check skips CheckDataFolder. Otherwise each error is printed, and any error at all
  // refuses the whole build before anything is written.
  if (options.data && options.check) {
    const DataReport report = CheckDataFolder(*options.data);
    warnings.insert(warnings.end(), report.warnings.begin(), report.warnings.end());
    for (const std::string& error : report.errors)
      std::cerr << "mkdisc: error: " << error << "\n";
    if (!report.errors.empty()) {
      throw DiscError("the data folder " + options.data->string() + " has " +
                      std::to_string(report.errors.size()) +
                      (report.errors.size() == 1 ? " error" : " errors") +
                      " that the viewer would meet; nothing was written");
    }
  }
  // Warnings are printed only once every check has passed, the content's and the data folder's
  // together.
  for (const std::string& warning : warnings)
    std::cerr << "mkdisc: warning: " << warning << "\n";

  // A portable disc's programs go without their debug data.
  std::optional<StrippedPrograms> stripped;
  // stripped is declared outside the branch so that it outlives the writes below, which read
  // stripped->launcher() and the planned bundle.
  PortableBundle bundle;
  NamedFile launcher = launcher_file;
  if (options.portable) {
    stripped.emplace(launcher_file.path, files);
    bundle = PlanPortableBundle(launcher_file.path, stripped->programs());
    launcher = {stripped->launcher(), StampOf(stripped->launcher())};
  }

  // The staging folder goes when the disc is in place, before the image is made of the folder.
  {
    // Leaving this block destroys staging. After Commit, that removes the exchanged earlier
    // folders; on a throw, it removes everything written, leaving DISCDIR as it was.
    DiscStaging staging(options.out);
    WriteLauncher(staging.Path() / options.name, launcher, files);
    if (options.data) WriteData(staging.Path() / "Yesaria", data);
    if (splash) {
      CopyFile({"wait.bmp", splash->path, splash->stamp}, staging.Path() / "wait.bmp");
    }
    if (options.portable) WritePortableBundle(bundle, staging.Path());
    if (options.iso) WriteAutorun(staging.Path(), options.name);
    // Commit comes last, so a throw in any write above leaves the earlier disc untouched.
    staging.Commit();
  }
  // What an earlier build of this folder made and this one does not would outlive it: the
  // launcher would still load the libraries of lib/, and the desktop offer the autorun file.
  if (!options.portable) RemovePortableBundle(options.out);
  // fs::remove returns false when autorun is already absent and throws only when removing it
  // fails.
  if (!options.iso) fs::remove(options.out / "autorun");
  std::cout << (options.out / options.name).string() << ": the launcher and " << files.size()
            << " files\n";
  if (options.portable) ReportBundle(bundle);
  // The size is measured after the staging folder is gone, so only the disc's own files count.
  std::cout << "disc size: " << SizeText(FolderSize(options.out)) << "\n";
  if (options.iso) {
    // The image is made of DISCDIR itself, which is why ParseOptions refuses an --iso path inside
    // it.
    WriteIsoImage(options.out, *options.iso, options.label.value_or(kDefaultVolumeLabel));
    std::cout << options.iso->string() << ": " << SizeText(fs::file_size(*options.iso)) << "\n";
  }
  return kDone;
}

}  // namespace
}  // namespace tools

// UsageError and bad_alloc go on to RunTool. Any other std::exception is printed as "mkdisc: "
// followed by its message and gives status 1 (kRefused).
int main(int argc, char** argv) {
  const tools::ToolInfo tool{"mkdisc", tools::kUsageText, tools::kUsage};
  return tools::RunTool(tool, tools::kOptionSpecs, argc, argv, [](const tools::CommandLine& line) {
    try {
      return tools::Run(line);
    } catch (const tools::UsageError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;  // RunTool reports it
    } catch (const std::exception& e) {
      std::cerr << "mkdisc: " << e.what() << "\n";
      return tools::kRefused;
    }
  });
}

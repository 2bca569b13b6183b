#include "tools/mkdisc/portable_bundle.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QLibraryInfo>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "launcher/portable_disc.h"
#include "tools/mkdisc/disc_content.h"
#include "tools/mkdisc/elf_file.h"
#include "tools/mkdisc/host_tool.h"
#include "tools/mkdisc/source_file.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// The Qt plugins the two programs load: the X11 display of a desktop, the display-less one (for
// runs without a screen), and JPEG for the photographs and title pictures. Showing text needs no
// plugin: Qt draws it through the machine's fontconfig and FreeType with the machine's fonts.
constexpr const char* kPlugins[] = {"platforms/libqxcb.so", "platforms/libqoffscreen.so",
                                    "imageformats/libqjpeg.so"};

// The libraries of the X11 utility packages that Qt's X11 plugin needs: small and separate from
// the X11 client library itself, and missing from many desktops, so they travel on the disc.
constexpr const char* kCarriedXcbLibraries[] = {
    "libxcb-cursor",  "libxcb-ewmh", "libxcb-icccm",      "libxcb-image",
    "libxcb-keysyms", "libxcb-util", "libxcb-render-util"};

// "libfoo.so.1" -> "libfoo".
std::string Stem(const std::string& name) {
  return name.substr(0, name.find(".so"));
}

template <typename List>
bool Holds(const List& list, const std::string& item) {
  for (const char* entry : list)
    if (item == entry) return true;
  return false;
}

// The libraries `object` loads, by name, as the loader of this machine finds them (ldd).
std::map<std::string, std::string> LoaderPaths(const fs::path& object) {
  std::map<std::string, std::string> paths;
  std::istringstream lines(RunHostTool({"ldd", object.string()}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, arrow, path;
    if (words >> name >> arrow >> path && arrow == "=>") paths[name] = path;
  }
  return paths;
}

void CheckRunPath(const fs::path& launcher) {
  const std::optional<ElfDynamic> dynamic = ReadElfDynamic(launcher);
  if (!dynamic) throw DiscError("the launcher " + launcher.string() + " is no program of Linux");
  std::istringstream entries(dynamic->rpath);
  for (std::string entry; std::getline(entries, entry, ':');)
    if (entry == "$ORIGIN/" + std::string(launcher::kDiscLibraryFolder) && dynamic->runpath.empty())
      return;
  throw DiscError("the launcher " + launcher.string() +
                  " has no run path $ORIGIN/lib (as RPATH), so it would not find the libraries "
                  "of the disc: use the launcher this project builds");
}

[[noreturn]] void Failed(const std::string& what) {
  throw DiscError(what + ": " + std::strerror(errno));
}

// Writes a copy of the program or library `file` without its debug data to `target`.
void StripDebugData(const fs::path& file, const fs::path& target) {
  RunHostTool({"strip", "--strip-debug", "-o", target.string(), file.string()});
}

}  // namespace

bool ExcludedLibrary(const std::string& name) {
  const std::string stem = Stem(name);
  // The C library and its loader, with the parts that older systems split off from it: the
  // customer's machine has them, and the disc needs one at least as new as the build
  // machine's.
  constexpr const char* kCLibrary[] = {"libc", "libm", "libpthread", "libdl", "librt"};
  if (Holds(kCLibrary, stem) || stem.starts_with("ld-linux")) return true;
  // OpenGL and EGL through the machine's dispatch library: they must match its graphics driver.
  constexpr const char* kGraphics[] = {"libGL", "libEGL", "libGLX", "libOpenGL", "libGLdispatch"};
  if (Holds(kGraphics, stem)) return true;
  // The X11 client libraries (libX11 and its kin, session management, libxcb with its
  // protocol extensions): every X11 desktop has them, matched to its display server.
  if (stem.starts_with("libX") || stem == "libSM" || stem == "libICE" || stem == "libxcb" ||
      (stem.starts_with("libxcb-") && !Holds(kCarriedXcbLibraries, stem)))
    return true;
  // The font stack, which must read the machine's own font configuration.
  return stem == "libfontconfig" || stem == "libfreetype";
}

PortableBundle PlanPortableBundle(const fs::path& launcher, const std::vector<fs::path>& programs) {
  CheckRunPath(launcher);
  PortableBundle bundle;
  std::deque<fs::path> pending{launcher};
  pending.insert(pending.end(), programs.begin(), programs.end());
  const fs::path qt_plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
  for (const char* plugin : kPlugins) {
    std::error_code error;
    if (!fs::is_regular_file(qt_plugins / plugin, error))
      throw DiscError("the Qt plugin " + (qt_plugins / plugin).string() + " is missing");
    bundle.plugins[plugin] = qt_plugins / plugin;
    pending.push_back(qt_plugins / plugin);
  }
  // Each library is looked at once; a library left to the machine brings its own needs along.
  for (; !pending.empty(); pending.pop_front()) {
    const fs::path& object = pending.front();
    const std::optional<ElfDynamic> dynamic = ReadElfDynamic(object);
    if (!dynamic || dynamic->needed.empty()) continue;
    const std::map<std::string, std::string> found = LoaderPaths(object);
    for (const std::string& name : dynamic->needed) {
      if (ExcludedLibrary(name)) {
        bundle.excluded.insert(name);
        continue;
      }
      if (bundle.libraries.contains(name)) continue;
      const auto path = found.find(name);
      if (path == found.end() || !path->second.starts_with("/"))
        throw DiscError(object.string() + " needs " + name + ", which this machine does not have");
      bundle.libraries[name] = path->second;
      pending.push_back(path->second);
    }
  }
  return bundle;
}

void WritePortableBundle(const PortableBundle& bundle, const fs::path& disc) {
  const fs::path lib = disc / launcher::kDiscLibraryFolder;
  const fs::path plugins = disc / launcher::kDiscPluginFolder;
  fs::create_directory(lib);
  for (const auto& [name, source] : bundle.libraries)
    StripDebugData(source, lib / name);
  for (const auto& [name, source] : bundle.plugins) {
    fs::create_directories((plugins / name).parent_path());
    StripDebugData(source, plugins / name);
  }
  // Qt reads qt.conf from the program's folder; paths in it are relative to that folder.
  std::ofstream conf(disc / "qt.conf", std::ios::binary | std::ios::trunc);
  conf << "[Paths]\nPrefix = .\nPlugins = " << launcher::kDiscPluginFolder << "\n";
  if (!conf.flush()) Failed("cannot write " + (disc / "qt.conf").string());
}

void RemovePortableBundle(const fs::path& disc) {
  fs::remove_all(disc / launcher::kDiscLibraryFolder);
  fs::remove(disc / "qt.conf");
}

StrippedPrograms::StrippedPrograms(const fs::path& launcher, std::vector<ContentFile>& files) {
  std::string pattern = (fs::temp_directory_path() / "mkdisc.XXXXXX").string();
  if (!mkdtemp(pattern.data())) Failed("cannot create a temporary folder");
  folder_ = pattern;
  launcher_ = folder_ / "launcher";
  try {
    StripDebugData(launcher, launcher_);
    for (ContentFile& file : files) {
      if (!ReadElfDynamic(file.path)) continue;
      programs_.push_back(file.path);
      const fs::path copy = folder_ / file.name;
      StripDebugData(file.path, copy);
      const FileStamp now = StampOf(file.path);
      if (now.size != file.stamp.size || now.modified.tv_sec != file.stamp.modified.tv_sec ||
          now.modified.tv_nsec != file.stamp.modified.tv_nsec)
        throw DiscError(file.path.string() + " changed while it was read");
      // The copy keeps the program's mode and date, which the archive records.
      const timespec times[2] = {file.stamp.modified, file.stamp.modified};
      if (chmod(copy.c_str(), file.stamp.mode & 07777) != 0 ||
          utimensat(AT_FDCWD, copy.c_str(), times, 0) != 0)
        Failed("cannot write " + copy.string());
      file.path = copy;
      file.stamp = StampOf(copy);
    }
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

StrippedPrograms::~StrippedPrograms() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace tools

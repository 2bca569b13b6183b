/*
 * Checks volume labels, writes the autorun script, and writes the ISO image. xorriso writes the
 * image into a hidden mkdtemp folder beside the target. The image is renamed over the target only
 * after the tool succeeds, and because the folder shares the target's parent, the rename stays
 * within one file system.
 */
#include "tools/mkdisc/iso_image.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "tools/mkdisc/disc_content.h"
#include "tools/mkdisc/host_tool.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// `text` quoted for the shell: inside single quotes nothing is special but the quote itself.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::optional<std::string> VolumeLabelProblem(const std::string& label) {
  if (label.empty() || label.size() > 32) return "is not 1 to 32 characters long";
  for (char c : label)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return "holds a character other than A to Z, 0 to 9 and _";
  return std::nullopt;
}

void WriteAutorun(const fs::path& disc, const std::string& launcher_name) {
  const fs::path path = disc / "autorun";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "#!/bin/sh\n"
           "# Offered by the desktop when this disc is inserted: starts the catalogue's launcher\n"
           "# from the disc's root, where it also finds its splash picture.\n"
           "cd \"$(dirname \"$0\")\" || exit 1\n"
           "exec ./"
        << ShellQuoted(launcher_name) << " \"$@\"\n";
    // Flushing inside the block makes a write error show before the stream closes and before the
    // permissions are set.
    if (!out.flush())
      throw DiscError("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  // The script is started through its #! line, so it gets execute permission (0755).
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

void WriteIsoImage(const fs::path& disc, const fs::path& iso, const std::string& label) {
  const fs::path folder = fs::absolute(iso).parent_path();
  // The hidden folder is named after the image; for example, disc.iso gets .disc.iso.XXXXXX with
  // the Xs filled in by mkdtemp.
  std::string pattern = (folder / ("." + iso.filename().string() + ".XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    throw DiscError("cannot create a folder in " + folder.string() + ": " + std::strerror(errno));
  const fs::path temporary = fs::path(pattern) / "image.iso";
  try {
    // -r: Rock Ridge names with the files readable by everyone and owned by root, keeping
    // execute permission; -J with long Joliet names for Windows.
    RunHostTool({"xorriso", "-as", "mkisofs", "-quiet", "-r", "-J", "-joliet-long", "-V", label,
                 "-o", temporary.string(), disc.string()});
    fs::rename(temporary, iso);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    throw;
  }
  // On success, only the now-empty folder is left. This remove throws if it fails.
  fs::remove(pattern);
}

}  // namespace tools

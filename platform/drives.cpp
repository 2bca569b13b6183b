/*
 * Builds the DOS drive table, either from YESARIA_DRIVES or by giving letters to removable and
 * optical mounts, and answers drive and volume queries against the host mount table. ReadMounts
 * produces Mount records; MountHolding picks the mount under a folder, and MountDriveType
 * classifies it. CurrentDrives caches a table per thread and rebuilds it whenever its source text
 * changes. GetDriveType, GetVolumeInformation, VolumeName and GetUniversalName combine the table
 * with the mounts. ResolveUnc and GetUniversalName translate between network mount sources and
 * "\\server\share" names through UncOfMountSource and UncComponents.
 */
#include "platform/drives.h"

#include <dirent.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/exception.h"
#include "platform/host_paths.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace platform {
namespace {

struct TypeName {
  std::string_view name;
  unsigned type;
};

// The names a drive type takes after the colon in YESARIA_DRIVES.
constexpr std::array<TypeName, 6> kTypeNames = {{{"unknown", DRIVE_UNKNOWN},
                                                 {"removable", DRIVE_REMOVABLE},
                                                 {"fixed", DRIVE_FIXED},
                                                 {"remote", DRIVE_REMOTE},
                                                 {"cdrom", DRIVE_CDROM},
                                                 {"ramdisk", DRIVE_RAMDISK}}};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

[[noreturn]] void BadEntry(std::string_view entry, const std::string& why) {
  throw Exception("YESARIA_DRIVES: bad entry \"" + std::string(entry) + "\": " + why);
}

// One "X=/folder[:type]" entry.
Drive ParseEntry(std::string_view entry) {
  // At least three characters are needed: a letter, "=", and one folder character. The letter is
  // upper-cased, so "c=/x" defines C:.
  if (entry.size() < 3 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0])))
    BadEntry(entry, "expected a drive letter, \"=\" and a host folder, as in C=/home/ann/c");
  Drive drive{static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0]))), "", {}};
  std::string_view folder = entry.substr(2);
  // A colon introduces the type unless a "/" follows it (then it belongs to the folder's name).
  size_t colon = folder.rfind(':');
  // Example: "/media/disc:cdrom" yields type cdrom and folder "/media/disc", while "/mnt/a:b/c"
  // keeps the whole text as the folder; "/mnt/a:b" is read as type "b" and rejected.
  if (colon != std::string_view::npos && folder.find('/', colon) == std::string_view::npos) {
    std::string_view name = folder.substr(colon + 1);
    auto known = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                              [&](const TypeName& t) { return t.name == name; });
    if (known == kTypeNames.end())
      BadEntry(entry, "unknown drive type \"" + std::string(name) +
                          "\" (known: unknown, removable, fixed, remote, cdrom, ramdisk)");
    drive.type = known->type;
    folder = folder.substr(0, colon);
  }
  if (folder.empty() || folder[0] != '/')
    BadEntry(entry, "the folder must be an absolute host path");
  drive.folder = NormalizeHostPath(folder);
  return drive;
}

// udev names links in /dev/disk/by-label with "\xHH" for bytes it does not keep literally.
std::string DecodeUdevName(std::string_view name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    // Four characters must remain for "\xHH"; "My\x20Disk" decodes to "My Disk", and a lone
    // backslash or bad hex is copied as is.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      text += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      text += name[i];
    }
  }
  return text;
}

// The label of the block device `device`, from the links udev keeps for labelled file systems.
std::string LabelOfDevice(dev_t device) {
  const std::string folder = "/dev/disk/by-label";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string label;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    std::string link = folder + "/" + entry->d_name;
    // stat follows the link to the device node, whose st_rdev is compared with the st_dev of the
    // queried file; "." and ".." are skipped.
    if (entry->d_name[0] != '.' && stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
        st.st_rdev == device) {
      label = DecodeUdevName(entry->d_name);
      break;
    }
  }
  closedir(dir);
  return label;
}

// A block device's sysfs entry (or, for a partition, its disk's) says whether it is removable.
bool IsRemovableDevice(const std::string& source) {
  struct stat st;
  if (stat(source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  std::string base = "/sys/dev/block/" + std::to_string(major(st.st_rdev)) + ":" +
                     std::to_string(minor(st.st_rdev));
  // The first file that yields a character decides; the parent's file covers a partition, whose
  // own entry lacks it.
  for (const char* file : {"/removable", "/../removable"}) {
    std::ifstream in(base + file);
    char flag = 0;
    if (in >> flag) return flag == '1';
  }
  return false;
}

bool IsNetworkType(std::string_view type) {
  constexpr std::array<std::string_view, 8> kNetwork = {"nfs",   "nfs4", "cifs",  "smb3",
                                                        "smbfs", "smb",  "sshfs", "fuse.sshfs"};
  return std::find(kNetwork.begin(), kNetwork.end(), type) != kNetwork.end();
}

// Splits "\\server\share\rest" into its components, or nothing when it is not a UNC path.
std::vector<std::string> UncComponents(std::string_view unc) {
  std::vector<std::string> parts;
  if (unc.size() < 3 || !IsSeparator(unc[0]) || !IsSeparator(unc[1])) return parts;
  std::string part;
  for (char c : unc.substr(2)) {
    if (IsSeparator(c)) {
      // Empty parts are dropped, so repeated or trailing separators collapse: "\\srv\\share\"
      // gives {srv, share}.
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

}  // namespace

std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  FILE* table = setmntent("/proc/self/mounts", "r");
  if (!table) return mounts;
  mntent entry;
  char buffer[4096];
  while (getmntent_r(table, &entry, buffer, sizeof buffer)) {
    // Only sources under /dev/ are checked in sysfs; network and virtual sources stay
    // non-removable.
    Mount mount{entry.mnt_fsname, NormalizeHostPath(entry.mnt_dir), entry.mnt_type, false};
    if (mount.source.starts_with("/dev/")) mount.removable = IsRemovableDevice(mount.source);
    mounts.push_back(std::move(mount));
  }
  endmntent(table);
  return mounts;
}

const Mount* MountHolding(const std::vector<Mount>& mounts, std::string_view host_path) {
  const Mount* best = nullptr;
  for (const Mount& mount : mounts) {
    // With ">=", the later of two equally long mount points wins, which is the one mounted over
    // the other.
    if (IsFolderPrefix(mount.folder, host_path) &&
        (!best || mount.folder.size() >= best->folder.size()))
      best = &mount;
  }
  return best;
}

unsigned MountDriveType(const Mount& mount) {
  // Order matters: an optical file system on a removable device counts as a CD-ROM, and the
  // removable test comes before the network and RAM tests.
  if (mount.type == "iso9660" || mount.type == "udf") return DRIVE_CDROM;
  if (mount.removable) return DRIVE_REMOVABLE;
  if (IsNetworkType(mount.type)) return DRIVE_REMOTE;
  if (mount.type == "tmpfs" || mount.type == "ramfs") return DRIVE_RAMDISK;
  return DRIVE_FIXED;
}

DriveTable DriveTable::Parse(std::string_view text) {
  DriveTable table;
  while (!text.empty()) {
    size_t semicolon = text.find(';');
    std::string_view entry = Trim(text.substr(0, semicolon));
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    if (entry.empty()) continue;
    Drive drive = ParseEntry(entry);
    // Find upper-cases its letter, so "c=/a;C=/b" is rejected as a repeat.
    if (table.Find(drive.letter))
      BadEntry(entry, std::string("drive ") + drive.letter + ": is given twice");
    table.drives_.push_back(std::move(drive));
  }
  // Sorting keeps the letter order that Holding relies on for ties.
  std::sort(table.drives_.begin(), table.drives_.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return table;
}

DriveTable DriveTable::FromMounts(const std::vector<Mount>& mounts) {
  DriveTable table;
  // C: is always "/" here; media folders are de-duplicated, so one folder mounted twice takes one
  // letter.
  table.drives_.push_back({'C', "/", {}});
  std::vector<std::string> media;
  for (const Mount& mount : mounts) {
    unsigned type = MountDriveType(mount);
    if ((type == DRIVE_CDROM || type == DRIVE_REMOVABLE) &&
        std::find(media.begin(), media.end(), mount.folder) == media.end())
      media.push_back(mount.folder);
  }
  std::sort(media.begin(), media.end());
  char letter = 'D';
  for (std::string& folder : media) {
    // D: to Z: gives room for 23 media; the rest get no letter.
    if (letter > 'Z') break;
    table.drives_.push_back({letter++, std::move(folder), {}});
  }
  return table;
}

const Drive* DriveTable::Find(char letter) const {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Drive& drive : drives_) {
    if (drive.letter == upper) return &drive;
  }
  return nullptr;
}

const Drive* DriveTable::Holding(std::string_view host_path) const {
  const Drive* best = nullptr;
  for (const Drive& drive : drives_) {
    if (IsFolderPrefix(drive.folder, host_path) &&
        (!best || drive.folder.size() > best->folder.size()))
      best = &drive;
  }
  return best;
}

DriveTable CurrentDrives() {
  // Every file access converts a path through the table, so it is built again only when its
  // source, the variable or the mount table, has changed.
  thread_local std::string cached_source;
  thread_local std::optional<DriveTable> cached;
  const char* text = std::getenv("YESARIA_DRIVES");
  const bool from_variable = text && *text;
  std::string source;
  if (from_variable) {
    source = std::string("variable:") + text;
  } else {
    std::ifstream mounts("/proc/self/mounts");
    source.assign(std::istreambuf_iterator<char>(mounts), std::istreambuf_iterator<char>());
    source.insert(0, "mounts:");
  }
  if (!cached || source != cached_source) {
    cached = from_variable ? DriveTable::Parse(text) : DriveTable::FromMounts(ReadMounts());
    cached_source = std::move(source);
  }
  return *cached;
}

std::string UncOfMountSource(std::string_view source) {
  std::string_view server, path;
  // Example: "//srv/share/dir" gives server "srv" and path "/share/dir"; without a further "/"
  // there is no share.
  if (source.starts_with("//")) {
    std::string_view rest = source.substr(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return "";
    server = rest.substr(0, slash);
    path = rest.substr(slash);
  } else {
    size_t colon = source.find(':');
    // A source starting with "/" is a local path even if it contains a colon.
    if (colon == std::string_view::npos || source.starts_with("/")) return "";
    server = source.substr(0, colon);
    // Drops a "user@" prefix, so "ann@srv:dir" gives server "srv".
    if (size_t at = server.rfind('@'); at != std::string_view::npos) server.remove_prefix(at + 1);
    path = source.substr(colon + 1);
  }
  std::string unc = "\\\\" + std::string(server);
  for (char c : NormalizeHostPath("/" + std::string(path)))
    unc += c == '/' ? '\\' : c;
  if (unc.ends_with('\\')) unc.pop_back();
  // A server without a share is no network name.
  if (server.empty() || unc.size() == server.size() + 2) return "";
  return unc;
}

std::optional<UncLocation> ResolveUnc(std::string_view unc) {
  std::vector<std::string> parts = UncComponents(unc);
  if (parts.size() < 2) return std::nullopt;
  const Mount* best = nullptr;
  size_t best_length = 0;
  for (const Mount& mount : ReadMounts()) {
    if (MountDriveType(mount) != DRIVE_REMOTE) continue;
    std::vector<std::string> share = UncComponents(UncOfMountSource(mount.source));
    // A share with more components than the path cannot match; among matches, the one with the
    // most components wins. Example: "\\srv\export\x\f" matches mount "srv:/export/x" over
    // "srv:/export", leaving remainder "\f".
    if (share.size() < 2 || share.size() > parts.size() || share.size() < best_length) continue;
    bool same = std::equal(share.begin(), share.end(), parts.begin(),
                           [](auto& a, auto& b) { return CompareNoCase(a, b) == 0; });
    if (same) {
      best = &mount;
      best_length = share.size();
    }
  }
  if (!best) return std::nullopt;
  std::string remainder;
  for (size_t i = best_length; i < parts.size(); ++i)
    remainder += "\\" + parts[i];
  return UncLocation{best->folder, remainder};
}

unsigned GetDriveType(std::string_view dos_root) {
  std::string folder;
  std::optional<unsigned> given;
  // Exactly two components make a share root; "\\srv\share\dir" falls through to the letter branch
  // and gets DRIVE_NO_ROOT_DIR.
  if (UncComponents(dos_root).size() == 2) {
    std::optional<UncLocation> share = ResolveUnc(dos_root);
    if (!share) return DRIVE_NO_ROOT_DIR;
    folder = share->folder;
  } else {
    char letter;
    if (dos_root.empty() || (dos_root.size() == 1 && IsSeparator(dos_root[0]))) {
      std::string current = CurrentDir();
      if (current.empty()) return DRIVE_NO_ROOT_DIR;
      // The letter is the first character of the current DOS directory.
      letter = current[0];
    } else if (dos_root.size() >= 2 && dos_root[1] == ':' &&
               (dos_root.size() == 2 || (dos_root.size() == 3 && IsSeparator(dos_root[2])))) {
      letter = dos_root[0];
    } else {
      return DRIVE_NO_ROOT_DIR;
    }
    DriveTable table = CurrentDrives();
    const Drive* drive = table.Find(letter);
    if (!drive) return DRIVE_NO_ROOT_DIR;
    folder = drive->folder;
    given = drive->type;
  }
  struct stat st;
  // The folder must exist as a directory even when YESARIA_DRIVES gives the type.
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
  if (given) return *given;
  std::vector<Mount> mounts = ReadMounts();
  const Mount* mount = MountHolding(mounts, CanonicalHostPath(folder));
  return mount ? MountDriveType(*mount) : DRIVE_UNKNOWN;
}

std::optional<VolumeInformation> GetVolumeInformation(std::string_view dos_path, uint32_t& error) {
  std::optional<std::string> host = HostPath(dos_path);
  struct stat st;
  if (!host) {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  // Without a host path the result is ERROR_PATH_NOT_FOUND; a failing stat maps its errno instead.
  if (stat(host->c_str(), &st) != 0) {
    error = ErrorFromErrno(errno);
    return std::nullopt;
  }
  VolumeInformation info;
  std::vector<Mount> mounts = ReadMounts();
  if (const Mount* mount = MountHolding(mounts, CanonicalHostPath(*host)))
    info.file_system_name = mount->type;
  // The label is looked up by the device of the queried path, not of the drive's folder.
  info.volume_name = LabelOfDevice(st.st_dev);
  // A file system without POSIX ACLs refuses the attribute that holds them outright; one with
  // them answers with the attribute or with "no such attribute".
  if (getxattr(host->c_str(), "system.posix_acl_access", nullptr, 0) >= 0 || errno != ENOTSUP)
    info.flags |= FS_PERSISTENT_ACLS;
  return info;
}

std::string VolumeName(std::string_view dos_root) {
  std::optional<std::string> host = HostPath(dos_root);
  struct stat st;
  if (!host || stat(host->c_str(), &st) != 0) return "";
  return LabelOfDevice(st.st_dev);
}

std::optional<UniversalName> GetUniversalName(std::string_view dos_path) {
  // Only "X:" paths qualify; UNC and relative paths give nothing.
  if (dos_path.size() < 2 || dos_path[1] != ':') return std::nullopt;
  DriveTable table = CurrentDrives();
  const Drive* drive = table.Find(dos_path[0]);
  if (!drive) return std::nullopt;
  std::string folder = CanonicalHostPath(drive->folder);
  std::vector<Mount> mounts = ReadMounts();
  const Mount* mount = MountHolding(mounts, folder);
  if (!mount || MountDriveType(*mount) != DRIVE_REMOTE) return std::nullopt;
  std::string share = UncOfMountSource(mount->source);
  if (share.empty()) return std::nullopt;
  UniversalName name;
  name.connection = share;
  // The connection is extended by the drive folder's place below the mount point, with slashes
  // turned to backslashes.
  for (char c : PathBelow(mount->folder, folder))
    name.connection += c == '/' ? '\\' : c;
  for (char c : dos_path.substr(2))
    name.remaining += c == '/' ? '\\' : c;
  // A leading backslash is ensured, so "P:a" gives remaining "\a".
  if (name.remaining.empty() || name.remaining[0] != '\\') name.remaining.insert(0, "\\");
  name.universal = name.connection + name.remaining;
  return name;
}

}  // namespace platform

// Drives: which DOS drive letters exist, which host folder each one stands for, and what kind of
// medium holds it.
//
// The table comes from the environment variable YESARIA_DRIVES when it is set, for example
//
//   C=/home/ann/c;E=/media/ann/DISC:cdrom
//
// (entries separated by ";", each a letter, "=", an absolute host folder and optionally ":" and a
// drive type: unknown, removable, fixed, remote, cdrom or ramdisk). Without it, C: is the host
// root "/" and every mounted optical or removable medium takes the next letter from D: on, in
// the order of the mount points. A letter that is not in the table does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Drive types, with the values the programs compare against.
inline constexpr unsigned DRIVE_UNKNOWN = 0;
inline constexpr unsigned DRIVE_NO_ROOT_DIR = 1;
inline constexpr unsigned DRIVE_REMOVABLE = 2;
inline constexpr unsigned DRIVE_FIXED = 3;
inline constexpr unsigned DRIVE_REMOTE = 4;
inline constexpr unsigned DRIVE_CDROM = 5;
inline constexpr unsigned DRIVE_RAMDISK = 6;

// One line of the host's mount table.
struct Mount {
  std::string source;      // what is mounted: a device, "server:/export", "//server/share"
  std::string folder;      // the mount point
  std::string type;        // the file-system type: "ext4", "iso9660", "nfs", "fuse.sshfs", ...
  bool removable = false;  // a block device that sysfs marks removable
};

// The mount table of this process, in mount order.
std::vector<Mount> ReadMounts();

// The mount that holds `host_path` (an absolute, normalised host path): the one with the longest
// mount point that contains it, the later one where a folder is mounted over. nullptr when none.
const Mount* MountHolding(const std::vector<Mount>& mounts, std::string_view host_path);

// The drive type a mount gives the folders it holds: iso9660/udf a CD-ROM, a removable device
// removable, nfs/cifs/smb/sshfs remote, tmpfs/ramfs a RAM disk, anything else fixed.
unsigned MountDriveType(const Mount& mount);

struct Drive {
  char letter;                   // 'A' to 'Z'
  std::string folder;            // absolute host folder; "/" or without a trailing "/"
  std::optional<unsigned> type;  // given in YESARIA_DRIVES; otherwise found from the mounts
};

class DriveTable {
 public:
  // Reads YESARIA_DRIVES text. Throws platform::Exception naming the entry when one is not a
  // letter, "=" and an absolute folder with an optional known type, or repeats a letter.
  // Empty entries (as after a trailing ";") are ignored.
  static DriveTable Parse(std::string_view text);

  // The defaults: C: is "/", then each optical or removable mount takes D:, E:, ... in the
  // order of the mount points, as long as letters last.
  static DriveTable FromMounts(const std::vector<Mount>& mounts);

  // The drive of `letter` (either case), or nullptr when the table has none.
  const Drive* Find(char letter) const;

  // The drive whose folder is the longest folder-wise prefix of `host_path` (absolute,
  // normalised); on a tie the lower letter. nullptr when no drive holds the path.
  const Drive* Holding(std::string_view host_path) const;

  const std::vector<Drive>& drives() const { return drives_; }

 private:
  std::vector<Drive> drives_;  // in letter order
};

// The table in force: YESARIA_DRIVES when set, else the defaults of the current mount table.
// Read afresh on every call, so that media mounted later appear. Throws when YESARIA_DRIVES is
// malformed.
DriveTable CurrentDrives();

// The type of the drive whose root is given: "C:\" or "C:" for a drive letter, "" or "\" for the
// drive of the current directory, "\\server\share\" for a mounted network share.
// DRIVE_NO_ROOT_DIR for a letter not in the table, a folder that does not exist or anything that
// is not a root; otherwise the type given in YESARIA_DRIVES, or the type of the mount that holds
// the drive's folder.
unsigned GetDriveType(std::string_view dos_root);

// What a volume reports about itself.
inline constexpr uint32_t FS_PERSISTENT_ACLS = 8;

struct VolumeInformation {
  std::string volume_name;       // the label; empty when the medium has none
  std::string file_system_name;  // the mount's file-system type, e.g. "ext4"
  uint32_t flags = 0;            // FS_PERSISTENT_ACLS when the file system keeps POSIX ACLs
};

// The volume that holds `dos_path` (a root or any path below it, also a UNC path through a
// mounted share). On failure returns nothing and sets `error` to a Win32 error code.
std::optional<VolumeInformation> GetVolumeInformation(std::string_view dos_path, uint32_t& error);

// The label of the volume that holds the folder of the drive whose root is given: the name under
// which udev lists that file system's device in /dev/disk/by-label (udev's "\x20" escapes
// decoded). A drive mapped onto a folder inside a larger volume reports that volume's label, as a
// substituted drive does. Empty when the medium has no label, the drive does not exist or the
// label cannot be found.
std::string VolumeName(std::string_view dos_root);

// The network name of a path on a drive letter that holds a mounted network share:
// `connection` is the share as "\\server\share" (followed by the drive folder's place inside the
// share), `remaining` the path behind the drive ("\dir\file"), `universal` the two joined.
struct UniversalName {
  std::string universal;
  std::string connection;
  std::string remaining;
};
std::optional<UniversalName> GetUniversalName(std::string_view dos_path);

// The host folder of the mounted network share that a UNC path ("\\server\share\dir\file")
// names, and the rest of the path behind the share ("\dir\file"); nothing when no mounted share
// matches (server and share compared without regard to case).
struct UncLocation {
  std::string folder;
  std::string remainder;
};
std::optional<UncLocation> ResolveUnc(std::string_view unc);

// The UNC form of a network mount's source: "//srv/share" (cifs, smb) -> "\\srv\share",
// "srv:/export/x" (nfs) -> "\\srv\export\x", "user@srv:dir" (sshfs) -> "\\srv\dir".
// Empty for anything that does not name a server.
std::string UncOfMountSource(std::string_view source);

}  // namespace platform

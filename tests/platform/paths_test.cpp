// The path layer on real folders: a temporary tree stands for drives C:, E: and F: through
// YESARIA_DRIVES, and every DOS path below is resolved against it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/drives.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "tests/temp_tree.h"

namespace {

using platform::CurrentDir;
using platform::DosPath;
using platform::HostPath;
using testing::ElementsAreArray;

// The tree:
//   c/Yesaria/Creditos/nombre.rtf      (drive F: is c/Yesaria/Creditos, inside C:)
//   c/Yesaria/yesaria/{123a.jpg, 123B.JPG, 1234.jpg, 124.jpg, 123x.txt} and folder 123dir.jpg
//   c/Case/{readme.txt, README.TXT}     (the current directory)
//   c/Ñandú/Árbol.txt
//   e/SETUP.EXE                         (drive E:, a CD-ROM)
// G: names a folder that does not exist; P: is /proc, a file system without ACLs.
class PathLayer : public testing::Test {
 protected:
  // The files are made before the current directory moves into c/Case. cwd is optional so it can
  // be set up only after the tree exists.
  PathLayer() {
    tree.File("c/Yesaria/Creditos/nombre.rtf");
    for (const char* name : {"123a.jpg", "123B.JPG", "1234.jpg", "124.jpg", "123x.txt"})
      tree.File(std::string("c/Yesaria/yesaria/") + name);
    tree.Folder("c/Yesaria/yesaria/123dir.jpg");
    tree.File("c/Case/readme.txt");
    tree.File("c/Case/README.TXT");
    tree.File("c/Ñandú/Árbol.txt");
    tree.File("e/SETUP.EXE");
    cwd.emplace(tree.Path("c/Case"));
  }

  std::string Host(const std::string& relative) const { return tree.Path(relative); }

  tests::TempTree tree;
  // This member is declared after tree, so tree.Path is usable here. Members are destroyed in
  // reverse order: cwd goes first, then the drive variable, then the tree. E: is typed cdrom and
  // G: fixed, while C:, F: and P: give no type, so theirs comes from the mounts. F: lies inside
  // C:'s folder.
  tests::ScopedEnv drives{"YESARIA_DRIVES", "C=" + tree.Path("c") + ";E=" + tree.Path("e") +
                                                ":cdrom;F=" + tree.Path("c/Yesaria/Creditos") +
                                                ";G=" + tree.Path("missing") + ":fixed;P=/proc"};
  std::optional<tests::ScopedCwd> cwd;
};

TEST_F(PathLayer, DosPathsResolveCaseInsensitivelyOnTheirDrive) {
  struct Case {
    const char* dos;
    std::optional<std::string> host;  // relative to the tree; nothing when there is no path
  };
  // Components match without regard to case, and a missing one keeps its given spelling, so a path
  // to a new file can be built. ".." cancels the previous name even if that name does not exist,
  // and stops at the drive root. A leading backslash means the root of the current drive. "X:"
  // with no backslash means that drive's current directory; for E: and F:, which the current
  // directory is not on, that is their root.
  const Case cases[] = {
      {R"(C:\Yesaria\Creditos\nombre.rtf)", "c/Yesaria/Creditos/nombre.rtf"},
      {R"(c:\YESARIA\creditos\NOMBRE.RTF)", "c/Yesaria/Creditos/nombre.rtf"},
      {R"(C:/yesaria/creditos/)", "c/Yesaria/Creditos/"},
      {R"(C:\Case\readme.txt)", "c/Case/readme.txt"},  // the exact name wins
      {R"(C:\Case\README.TXT)", "c/Case/README.TXT"},
      {R"(C:\Case\ReadMe.txt)", "c/Case/README.TXT"},  // else the first in byte order
      {R"(C:\ñandú\árbol.TXT)", "c/Ñandú/Árbol.txt"},  // Latin-1 letters fold too
      {R"(C:\yesaria\New Folder\x.TXT)", "c/Yesaria/New Folder/x.TXT"},
      {R"(C:\yesaria\new\..\CREDITOS\.\nombre.rtf)", "c/Yesaria/Creditos/nombre.rtf"},
      {R"(C:\..\..\yesaria)", "c/Yesaria"},
      {R"(\yesaria\creditos)", "c/Yesaria/Creditos"},  // root of the current drive
      {"readme.txt", "c/Case/readme.txt"},             // current directory
      {R"(..\yesaria)", "c/Yesaria"},
      {"C:readme.txt", "c/Case/readme.txt"},  // drive-relative, current directory on C:
      {"E:setup.exe", "e/SETUP.EXE"},         // drive-relative, root of E:
      {R"(e:\)", "e"},
      {"F:nombre.rtf", "c/Yesaria/Creditos/nombre.rtf"},
      {R"(Q:\x)", std::nullopt},  // a letter not in the table
      {"", std::nullopt},
      {R"(\\nosuchserver\share\x)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    std::optional<std::string> expected;
    // Expected values are full host paths inside the tree.
    if (c.host) expected = Host(*c.host);
    EXPECT_EQ(HostPath(c.dos), expected);
  }
}

TEST_F(PathLayer, HostPathsGoBackThroughTheLongestDriveFolder) {
  // A link outside every drive folder that points into e.
  std::filesystem::create_directory_symlink(Host("e"), Host("link_to_e"));
  struct Case {
    std::string host;
    std::optional<std::string> dos;
  };
  // c/Yesaria/Creditos lies under both C: and F:, and F:'s folder is longer, so F: wins. A
  // relative path is taken from the current directory, "." and ".." are folded, and a link is
  // followed to its target. The tree root holds the drive folders but lies inside none of them.
  const Case cases[] = {
      {Host("c/Yesaria/Creditos/nombre.rtf"), R"(F:\nombre.rtf)"},
      {Host("c/Yesaria/yesaria/123a.jpg"), R"(C:\Yesaria\yesaria\123a.jpg)"},
      {Host("e"), R"(E:\)"},
      {Host("e/"), R"(E:\)"},
      {Host("c/./Case/../Case"), R"(C:\Case)"},
      {"readme.txt", R"(C:\Case\readme.txt)"},
      {Host("link_to_e/SETUP.EXE"), R"(E:\SETUP.EXE)"},  // through the link's target
      {tree.root(), std::nullopt},
      {"/usr", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(DosPath(c.host), c.dos);
  }
}

TEST_F(PathLayer, CurrentDirectoryIsADosPath) {
  EXPECT_EQ(CurrentDir(), R"(C:\Case)");
  {
    tests::ScopedCwd root(Host("c"));
    EXPECT_EQ(CurrentDir(), R"(C:\)");
    EXPECT_EQ(HostPath("Case"), Host("c/Case"));
  }
  tests::ScopedCwd outside(tree.root());
  // With the current directory outside every drive there is no current drive. Its DOS form is
  // empty and root-relative paths fail, while paths with a letter still resolve.
  EXPECT_EQ(CurrentDir(), "");
  EXPECT_EQ(HostPath(R"(\Case)"), std::nullopt);
  EXPECT_EQ(HostPath(R"(C:\Case)"), Host("c/Case"));
}

TEST_F(PathLayer, FilesAndFoldersExist) {
  struct Case {
    const char* dos;
    bool file;
    bool folder;
  };
  // A trailing backslash after a file name matches neither kind. G: is in the table but its folder
  // is missing. "E:" alone names that drive's current directory, its root.
  const Case cases[] = {
      {R"(C:\yesaria\creditos\NOMBRE.rtf)", true, false},
      {R"(C:\yesaria\creditos)", false, true},
      {R"(C:\yesaria\creditos\)", false, true},
      {R"(C:\)", false, true},
      {"E:", false, true},
      {R"(C:\nothing)", false, false},
      {R"(C:\Case\readme.txt\)", false, false},
      {R"(Q:\)", false, false},
      {R"(G:\)", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(platform::FileExists(c.dos), c.file);
    EXPECT_EQ(platform::FolderExists(c.dos), c.folder);
  }
}

TEST_F(PathLayer, ForceDirectoriesCreatesMissingParentsInsideExistingFolders) {
  // Existing parts match without regard to case, so Nuevo\Sub is made inside c/Yesaria rather than
  // in a new c/YESARIA.
  EXPECT_TRUE(platform::ForceDirectories(R"(c:\YESARIA\Nuevo\Sub)"));
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/Yesaria/Nuevo/Sub")));
  EXPECT_TRUE(platform::ForceDirectories(R"(C:\yesaria\nuevo)"));  // already there
  // A file in the way makes it fail.
  EXPECT_FALSE(platform::ForceDirectories(R"(C:\Case\readme.txt\sub)"));
  EXPECT_FALSE(platform::ForceDirectories(R"(Q:\x)"));
}

TEST_F(PathLayer, ListFilesMatchesWildcardsAndSortsWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Folder 123dir.jpg never appears, because only files are listed.
  const std::vector<std::string> all = {"1234.jpg", "123a.jpg", "123B.JPG", "123x.txt", "124.jpg"};
  // Order ignores case: 1234 comes before 123a, which comes before 123B, since '4' < 'a' < 'b'.
  // Names equal but for case fall back to byte order, so README.TXT ('R' is 0x52) precedes
  // readme.txt ('r' is 0x72). A pattern ending in a backslash has an empty name part and matches
  // nothing. "*.txt" and "F:*.rtf" are read in the current directory and in F:'s root.
  const Case cases[] = {
      {R"(C:\yesaria\YESARIA\123*.jpg)", {"1234.jpg", "123a.jpg", "123B.JPG"}},
      {R"(C:\yesaria\yesaria\12?.JPG)", {"124.jpg"}},
      {R"(C:\yesaria\yesaria\*.*)", all},
      {R"(C:\yesaria\yesaria\*)", all},
      {R"(C:\yesaria\yesaria\9*.jpg)", {}},
      {R"(C:\yesaria\yesaria\)", {}},
      {R"(C:\nothing\*.jpg)", {}},
      {"*.txt", {"README.TXT", "readme.txt"}},
      {"F:*.rtf", {"nombre.rtf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_THAT(platform::ListFiles(c.pattern), ElementsAreArray(c.names));
  }
}

TEST(Wildcards, MatchDosPatternsWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.txt", "a.TXT", true}, {"*.jpg", "x.jpgx", false},
      {"?", "á", true},         {"??", "á", false},
      {"á*", "ÁRBOL", true},    {"a?c", "ac", false},
      {"*a*b", "xaxbyb", true}, {"*a*b", "xaxbyc", false},
      {"*.*", "noext", true},   {"*", "", true},
      {"", "", true},           {"", "a", false},
      {"a*", "", false},        {"[1].txt", "[1].TXT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(platform::MatchesWildcard(c.pattern, c.name), c.match);
  }
  EXPECT_EQ(platform::CompareNoCase("Árbol", "árbol"), 0);
  // Ignoring case, "a" sorts before "B", though in byte order 'B' comes first.
  EXPECT_LT(platform::CompareNoCase("a", "B"), 0);
}

TEST_F(PathLayer, DriveTypesComeFromTheTableAndTheMounts) {
  struct Case {
    const char* root;
    unsigned type;
  };
  // A table type counts only if the drive's folder exists, as G: shows. P: has no type in the
  // table, so the mount at /proc decides, and procfs is none of the special kinds.
  const Case cases[] = {
      {R"(E:\)", platform::DRIVE_CDROM},
      {"e:", platform::DRIVE_CDROM},
      {R"(E:\x)", platform::DRIVE_NO_ROOT_DIR},  // not a root
      {R"(Q:\)", platform::DRIVE_NO_ROOT_DIR},   // not in the table
      {R"(G:\)", platform::DRIVE_NO_ROOT_DIR},   // its folder is missing, type or not
      {R"(P:\)", platform::DRIVE_FIXED},         // procfs: none of the special kinds
      {R"(\\nosuchserver\share\)", platform::DRIVE_NO_ROOT_DIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(platform::GetDriveType(c.root), c.type);
  }
  tests::ScopedCwd on_e(Host("e"));
  // With the current directory on E:, a bare backslash or an empty string names E:'s root.
  EXPECT_EQ(platform::GetDriveType(R"(\)"), platform::DRIVE_CDROM);
  EXPECT_EQ(platform::GetDriveType(""), platform::DRIVE_CDROM);
}

TEST(DriveTypes, ATmpfsFolderIsARamDisk) {
  std::vector<platform::Mount> mounts = platform::ReadMounts();
  auto tmpfs = std::find_if(mounts.begin(), mounts.end(), [](const platform::Mount& m) {
    // The mount point must be readable and searchable to serve as a drive folder.
    return m.type == "tmpfs" && access(m.folder.c_str(), R_OK | X_OK) == 0;
  });
  if (tmpfs == mounts.end()) GTEST_SKIP() << "no tmpfs mount to look at";
  // R: is given no type, so the mount's tmpfs type decides.
  tests::ScopedEnv drives("YESARIA_DRIVES", "R=" + tmpfs->folder);
  EXPECT_EQ(platform::GetDriveType(R"(R:\)"), platform::DRIVE_RAMDISK);
}

TEST_F(PathLayer, VolumeInformationTellsWhetherTheFileSystemKeepsAcls) {
  uint32_t error = 0;
  // A path inside the drive, not just its root, is accepted.
  auto temp = platform::GetVolumeInformation(R"(C:\Case\readme.txt)", error);
  ASSERT_TRUE(temp.has_value());
  EXPECT_EQ(temp->flags & platform::FS_PERSISTENT_ACLS, platform::FS_PERSISTENT_ACLS);
  EXPECT_FALSE(temp->file_system_name.empty());

  auto proc = platform::GetVolumeInformation(R"(P:\)", error);
  ASSERT_TRUE(proc.has_value());
  EXPECT_EQ(proc->flags & platform::FS_PERSISTENT_ACLS, 0u);
  EXPECT_EQ(proc->file_system_name, "proc");

  EXPECT_FALSE(platform::GetVolumeInformation(R"(Q:\)", error));
  // On failure the error out-parameter gets a Windows code: 3 for a drive not in the table, 2 for
  // a missing file.
  EXPECT_EQ(error, 3u);  // ERROR_PATH_NOT_FOUND
  EXPECT_FALSE(platform::GetVolumeInformation(R"(C:\nothing)", error));
  EXPECT_EQ(error, 2u);  // ERROR_FILE_NOT_FOUND

  EXPECT_EQ(platform::VolumeName(R"(Q:\)"), "");
  EXPECT_FALSE(platform::GetUniversalName(R"(C:\Case\readme.txt)"));  // not a network drive
}

TEST(DriveTable, ParsesEntriesWithOptionalTypes) {
  // Spaces around entries are trimmed, letters of either case are accepted, a trailing slash on
  // the folder is dropped, and the empty entry after the last ';' is skipped. A suffix such as
  // ":cdrom" is read as a type only when the colon is not followed by '/'.
  auto table = platform::DriveTable::Parse(
      " C=/home/ann/c ; e=/media/ann/DISC/:cdrom;R=/run/x:ramdisk;U=/a:b/c;");
  ASSERT_EQ(table.drives().size(), 4u);
  EXPECT_EQ(table.Find('c')->folder, "/home/ann/c");
  EXPECT_FALSE(table.Find('C')->type);
  EXPECT_EQ(table.Find('E')->folder, "/media/ann/DISC");
  EXPECT_EQ(table.Find('E')->type, platform::DRIVE_CDROM);
  EXPECT_EQ(table.Find('R')->type, platform::DRIVE_RAMDISK);
  EXPECT_EQ(table.Find('U')->folder, "/a:b/c");  // a colon followed by "/" is part of the name
  EXPECT_EQ(table.Find('D'), nullptr);
  EXPECT_EQ(table.Holding("/media/ann/DISC/x")->letter, 'E');
  // A folder holds a path only up to a component boundary, so /media/ann/DISCO is outside
  // /media/ann/DISC.
  EXPECT_EQ(table.Holding("/media/ann/DISCO"), nullptr);
}

TEST(DriveTable, MalformedEntriesAreNamedInTheMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message starts with the variable name and the offending entry in quotes; StartsWith lets
  // a case give just the beginning.
  const Case cases[] = {
      {"C", R"(YESARIA_DRIVES: bad entry "C": expected a drive letter, "=" and a host folder, )"
            "as in C=/home/ann/c"},
      {"C=/a;CD=/x", R"(YESARIA_DRIVES: bad entry "CD=/x": expected)"},
      {"1=/x", R"(YESARIA_DRIVES: bad entry "1=/x": expected)"},
      {"C=relative", R"(YESARIA_DRIVES: bad entry "C=relative": the folder must be an absolute )"
                     "host path"},
      {"C=:cdrom", R"(YESARIA_DRIVES: bad entry "C=:cdrom": the folder must be)"},
      {"E=/media/disc:cd", R"(YESARIA_DRIVES: bad entry "E=/media/disc:cd": unknown drive type )"
                           R"("cd" (known: unknown, removable, fixed, remote, cdrom, ramdisk))"},
      {"C=/a;c=/b", R"(YESARIA_DRIVES: bad entry "c=/b": drive C: is given twice)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      platform::DriveTable::Parse(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const platform::Exception& e) {
      EXPECT_THAT(e.Message(), testing::StartsWith(c.message));
    }
  }
  // A malformed YESARIA_DRIVES makes the first path lookup throw instead of going on without a
  // drive table.
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=/a;Z");
  EXPECT_THROW(HostPath(R"(C:\x)"), platform::Exception);
}

TEST(DriveTable, DefaultsGiveMediaTheLettersFromDInMountPointOrder) {
  // The fields are source, mount point, file system type and a removable flag.
  const std::vector<platform::Mount> mounts = {
      {"/dev/vda", "/", "ext4", false},
      {"/dev/sr0", "/media/cdrom", "iso9660", true},
      {"/dev/sdb1", "/media/ann/USB", "vfat", true},
      {"tmpfs", "/dev/shm", "tmpfs", false},
      {"/dev/sr1", "/media/ann/DVD", "udf", false},
      {"server:/export", "/net/export", "nfs4", false},
      {"/dev/sr0", "/media/cdrom", "iso9660", true},  // mounted twice: one letter
  };
  // "/" becomes C:. CD-ROM and removable mounts get letters from D: in byte order of mount point:
  // /media/ann/DVD, /media/ann/USB, /media/cdrom. The tmpfs and nfs4 mounts get none, and the
  // repeated /media/cdrom takes only one letter.
  auto table = platform::DriveTable::FromMounts(mounts);
  std::vector<std::pair<char, std::string>> drives;
  for (const platform::Drive& d : table.drives())
    drives.emplace_back(d.letter, d.folder);
  EXPECT_THAT(
      drives,
      ElementsAreArray(std::vector<std::pair<char, std::string>>{
          {'C', "/"}, {'D', "/media/ann/DVD"}, {'E', "/media/ann/USB"}, {'F', "/media/cdrom"}}));
}

TEST(Mounts, TypesAndTheMountHoldingAFolder) {
  struct Case {
    platform::Mount mount;
    unsigned type;
  };
  // iso9660 and udf mean a CD-ROM whatever the flag says; otherwise the removable flag gives
  // removable. nfs4, cifs and fuse.sshfs count as remote, tmpfs and ramfs as RAM disks, and
  // anything else as fixed.
  const Case cases[] = {
      {{"/dev/sr0", "/m", "iso9660", true}, platform::DRIVE_CDROM},
      {{"/dev/sr0", "/m", "udf", false}, platform::DRIVE_CDROM},
      {{"/dev/sdb1", "/m", "ext4", true}, platform::DRIVE_REMOVABLE},
      {{"srv:/x", "/m", "nfs4", false}, platform::DRIVE_REMOTE},
      {{"//srv/x", "/m", "cifs", false}, platform::DRIVE_REMOTE},
      {{"ann@srv:", "/m", "fuse.sshfs", false}, platform::DRIVE_REMOTE},
      {{"tmpfs", "/m", "tmpfs", false}, platform::DRIVE_RAMDISK},
      {{"ramfs", "/m", "ramfs", false}, platform::DRIVE_RAMDISK},
      {{"/dev/vda", "/m", "ext4", false}, platform::DRIVE_FIXED},
      {{"overlay", "/m", "overlay", false}, platform::DRIVE_FIXED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount.type);
    EXPECT_EQ(platform::MountDriveType(c.mount), c.type);
  }
  const std::vector<platform::Mount> mounts = {{"a", "/", "ext4", false},
                                               {"b", "/media/cd", "iso9660", false},
                                               {"c", "/media/cd", "udf", false}};
  // The mount with the longest mount point that contains the path on a component boundary holds
  // it, so /media/cdrom/x falls to "/".
  EXPECT_EQ(platform::MountHolding(mounts, "/media/cdrom/x")->source, "a");
  // With two mounts on /media/cd, the later entry is the one on top.
  EXPECT_EQ(platform::MountHolding(mounts, "/media/cd/x")->source, "c");  // mounted over
  EXPECT_EQ(platform::MountHolding(mounts, "/media/cd")->source, "c");
}

TEST(Mounts, NetworkSourcesGiveUncNames) {
  struct Case {
    const char* source;
    const char* unc;
  };
  // A leading "//" becomes "\\", with slashes turned into backslashes and a trailing one dropped.
  // "host:path" gives \\host\path, dropping any "user@" and the leading slash. A source with no
  // share name, or with no network form, gives "".
  const Case cases[] = {
      {"//srv/share", R"(\\srv\share)"},
      {"//srv/share/sub/", R"(\\srv\share\sub)"},
      {"srv:/export/x", R"(\\srv\export\x)"},
      {"ann@srv:dir", R"(\\srv\dir)"},
      {"srv:/", ""},  // no share
      {"/dev/sda1", ""},
      {"tmpfs", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(platform::UncOfMountSource(c.source), c.unc);
  }
}

TEST(Paths, DrivePart) {
  EXPECT_EQ(platform::ExtractFileDrive(R"(C:\x\y)"), "C:");
  EXPECT_EQ(platform::ExtractFileDrive("e:"), "e:");
  // A UNC drive part is the server and share, without the folders after them.
  EXPECT_EQ(platform::ExtractFileDrive(R"(\\srv\share\dir\f)"), R"(\\srv\share)");
  EXPECT_EQ(platform::ExtractFileDrive(R"(\\srv\share)"), R"(\\srv\share)");
  // A rooted path without a letter has no drive part.
  EXPECT_EQ(platform::ExtractFileDrive(R"(\x\y)"), "");
  EXPECT_EQ(platform::ExtractFileDrive("x"), "");
}

}  // namespace

// The access-rights component on real files and folders of a temporary drive C:, checked with
// the acl package's own getfacl and prepared with its setfacl. Drive P: is /proc, a file system
// without ACLs; drive U: is a drive of unknown type.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "launcher/file_security.h"
#include "launcher/grant_access.h"
#include "tests/temp_tree.h"

namespace {

using namespace launcher;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Event = std::pair<uint32_t, uint32_t>;

// Runs a shell command (acl tools only, on paths of the temporary tree) and returns its output.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  if (pclose(pipe) != 0) ADD_FAILURE() << command << " failed: " << output;
  return output;
}

std::string Getfacl(const std::string& host) {
  return Run("getfacl --omit-header --no-effective --absolute-names '" + host + "'");
}

void Setfacl(const std::string& acl, const std::string& host) {
  Run("setfacl --set '" + acl + "' '" + host + "'");
}

std::string UserName(uid_t uid) {
  passwd* entry = getpwuid(uid);
  return entry ? entry->pw_name : "";
}

// A group sharing its name with a user goes by its qualified name.
std::string GroupAccountName(gid_t gid) {
  group* entry = getgrgid(gid);
  std::string name = entry ? entry->gr_name : "";
  return getpwnam(name.c_str()) ? "Unix Group\\" + name : name;
}

class FileSecurity : public testing::Test {
 protected:
  FileSecurity() {
    tree.File("c/file.txt");
    tree.Folder("c/folder");
    chmod(Host("file.txt").c_str(), 0640);
    chmod(Host("folder").c_str(), 0755);
    struct stat st;
    stat(Host("file.txt").c_str(), &st);
    owner = UserName(st.st_uid);
    group = GroupAccountName(st.st_gid);
    cwd.emplace(tree.Path("c"));
    fs.OnGetSecurity = [this](TNTFileSecurity&, uint32_t e, uint32_t l) { got.emplace_back(e, l); };
    fs.OnSetSecurity = [this](TNTFileSecurity&, uint32_t e, uint32_t l) { set.emplace_back(e, l); };
  }

  std::string Host(const std::string& relative) const { return tree.Path("c/" + relative); }

  std::vector<TSecurityRights> FileRights() const {
    std::vector<TSecurityRights> rights;
    for (const TSecurityListItem& item : fs.SecurityItems())
      rights.push_back(item.FileRights);
    return rights;
  }

  std::vector<TSecurityRights> DirectoryRights() const {
    std::vector<TSecurityRights> rights;
    for (const TSecurityListItem& item : fs.SecurityItems())
      rights.push_back(item.DirectoryRights);
    return rights;
  }

  // A, B, A: the owner, daemon, and the owner again as a named user. Named users follow the
  // owning user in uid order, so the owner must not be root: as root, the file goes to nobody.
  void GiveFileAccountsABA() {
    if (geteuid() == 0) {
      ASSERT_EQ(chown(Host("file.txt").c_str(), getpwnam("nobody")->pw_uid, -1), 0);
      owner = "nobody";
    }
    Setfacl("u::rw-,u:daemon:r--,u:" + owner + ":r-x,g::r--,m::r-x,o::---", Host("file.txt"));
  }

  tests::TempTree tree;
  tests::ScopedEnv drives{"YESARIA_DRIVES",
                          "C=" + tree.Path("c") + ";P=/proc;U=" + tree.Path("c") + ":unknown"};
  std::optional<tests::ScopedCwd> cwd;
  std::string owner, group;
  TNTFileSecurity fs;
  std::vector<Event> got, set;
};

TEST(SecurityRights, MaskConversions) {
  const TSecurityRights kRWXD = {srRead, srWrite, srExecute, srDelete};
  const TSecurityRights kFull = {srFullControl};
  const TSecurityRights kFullRead = {srFullControl, srRead};
  EXPECT_EQ(kFullRead.Bits(), 0x41);

  const std::pair<uint32_t, TSecurityRights> file_masks[] = {
      {0x1F01FF, kFull},
      {0x1301BF, kRWXD},  // the union of the read, write, execute and delete masks
      {0x120089, {srRead}},
      {0x1200A9, {srRead, srExecute}},
      {0x000001, {}},  // part of a mask is not the right
      {0x0D0000, {srDelete, srChangePermissions, srTakeOwnership}},
      {0x1F01FE, {srWrite, srExecute, srDelete, srChangePermissions, srTakeOwnership}},
  };
  for (const auto& [mask, rights] : file_masks) {
    SCOPED_TRACE(mask);
    EXPECT_EQ(FileMaskToRights(mask), rights);
  }
  const std::pair<uint32_t, TSecurityRights> generic_masks[] = {
      {0x10000000, kFull},
      {0xE0000000, {srRead, srWrite, srExecute}},
      {0x90000000, {srRead}},  // GENERIC_ALL beside others is no full control
      {0x000D0000, {srDelete, srChangePermissions, srTakeOwnership}},
      {0x00120089, {}},
  };
  for (const auto& [mask, rights] : generic_masks) {
    SCOPED_TRACE(mask);
    EXPECT_EQ(GenericMaskToRights(mask), rights);
  }
  struct Back {
    TSecurityRights rights;
    uint32_t file_mask;
    uint32_t generic_mask;
  };
  const Back backs[] = {
      {kFull, 0x1F01FF, 0x10000000},
      {kFullRead, 0x120089, 0x80000000},  // full control beside others is ignored
      {kRWXD, 0x1301BF, 0xE0010000},
      {{srChangePermissions, srTakeOwnership}, 0xC0000, 0xC0000},
      {{}, 0, 0},
  };
  for (const Back& b : backs) {
    SCOPED_TRACE(b.rights.Bits());
    EXPECT_EQ(RightsToFileMask(b.rights), b.file_mask);
    EXPECT_EQ(RightsToGenericMask(b.rights), b.generic_mask);
  }
}

TEST_F(FileSecurity, ReadsAFileAclAsItsAccounts) {
  Setfacl("u::rwx,u:daemon:r-x,g::r--,g:daemon:rw-,m::r-x,o::r--", Host("file.txt"));
  fs.SetFileName(R"(C:\FILE.TXT)");
  EXPECT_THAT(got, ElementsAre(Event{0, 0}));
  EXPECT_EQ(fs.FileName(), R"(C:\FILE.TXT)");
  EXPECT_TRUE(fs.TargetIsFile());
  EXPECT_FALSE(fs.TargetIsDirectory());
  EXPECT_THAT(fs.Accounts(), ElementsAre(owner, "daemon", group,
                                         GroupAccountName(getgrnam("daemon")->gr_gid), "EVERYONE"));
  // Named entries and the owning group show their effective rights, through the mask.
  EXPECT_THAT(FileRights(),
              ElementsAreArray(std::vector<TSecurityRights>{
                  {srFullControl}, {srRead, srExecute}, {srRead}, {srRead}, {srRead}}));
  std::vector<uint8_t> uses;
  for (const TSecurityListItem& item : fs.SecurityItems()) {
    uses.push_back(item.NameUse);
    if (item.Account.find('\\') == std::string::npos) {
      EXPECT_EQ(item.Domain, fs.ServerName());
    }
  }
  EXPECT_THAT(uses, ElementsAre(1, 1, 2, 2, 5));
  EXPECT_FALSE(fs.ComputerName().empty());
  EXPECT_LE(fs.ComputerName().size(), 15u);
  EXPECT_EQ(fs.ServerName(), fs.ComputerName());
}

TEST_F(FileSecurity, AccountsAppearInAclOrderEvenWhenOneReturns) {
  GiveFileAccountsABA();
  fs.SetFileName(R"(C:\file.txt)");
  EXPECT_THAT(fs.Accounts(), ElementsAre(owner, "daemon", owner, group, "EVERYONE"));
  EXPECT_THAT(FileRights(), ElementsAreArray(std::vector<TSecurityRights>{
                                {srRead, srWrite}, {srRead}, {srRead, srExecute}, {srRead}, {}}));
}

TEST_F(FileSecurity, ReadsAFolderAsOwnAndInheritedRightsAndWritesItBackUnchanged) {
  Setfacl("u::rwx,g::r-x,o::r-x,d:u::rwx,d:g::r-x,d:o::r--,d:u:daemon:rw-", Host("folder"));
  const std::string before = Getfacl(Host("folder"));
  fs.SetFileName(R"(C:\Folder)");
  EXPECT_TRUE(fs.TargetIsDirectory());
  EXPECT_THAT(fs.Accounts(), ElementsAre(owner, group, "EVERYONE", "daemon"));
  EXPECT_THAT(DirectoryRights(),
              ElementsAreArray(std::vector<TSecurityRights>{
                  {srFullControl}, {srRead, srExecute}, {srRead, srExecute}, {}}));
  EXPECT_THAT(FileRights(),
              ElementsAreArray(std::vector<TSecurityRights>{
                  {srFullControl}, {srRead, srExecute}, {srRead}, {srRead, srWrite}}));
  fs.WriteSecurity();
  EXPECT_THAT(set, ElementsAre(Event{0, 0}));
  EXPECT_EQ(Getfacl(Host("folder")), before);
}

TEST_F(FileSecurity, WritesTheRightsThatPosixBitsExpress) {
  struct Case {
    const char* account;
    TSecurityRights rights;
    const char* acl;
  };
  const Case cases[] = {
      {"EVERYONE", {srRead, srWrite, srExecute, srDelete}, "user::rw-\ngroup::r--\nother::rwx\n"},
      {"everyone", {srFullControl}, "user::rw-\ngroup::r--\nother::rwx\n"},
      {"EVERYONE", {srFullControl, srRead}, "user::rw-\ngroup::r--\nother::r--\n"},
      {"EVERYONE",
       {srDelete, srChangePermissions, srTakeOwnership},
       "user::rw-\ngroup::r--\nother::---\n"},
      {"daemon", {srRead}, "user::rw-\nuser:daemon:r--\ngroup::r--\nmask::r--\nother::---\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account + std::to_string(c.rights.Bits()));
    Setfacl("u::rw-,g::r--,o::---", Host("file.txt"));
    fs.SetFileName("");
    fs.SetFileName(R"(C:\file.txt)");
    const int index = fs.AddAccount(fs.ComputerName(), c.account);
    fs.SetFileRights(index, c.rights);
    fs.SetDirectoryRights(index, {srFullControl});  // not used for a file
    set.clear();
    fs.WriteSecurity();
    EXPECT_THAT(set, ElementsAre(Event{0, 0}));
    EXPECT_EQ(Getfacl(Host("file.txt")), std::string(c.acl) + "\n");
  }
}

TEST_F(FileSecurity, WritesAFolderAsAccessAndDefaultAcl) {
  fs.SetFileName(R"(C:\folder\)");
  const int index = fs.AddAccount(fs.ComputerName(), "daemon");
  fs.SetDirectoryRights(index, {srRead, srExecute});
  fs.SetFileRights(index, {srRead, srWrite});
  fs.WriteSecurity();
  EXPECT_THAT(set, ElementsAre(Event{0, 0}));
  // Nobody else had inherited rights, so files made in the folder give only daemon access.
  EXPECT_EQ(Getfacl(Host("folder")),
            "user::rwx\nuser:daemon:r-x\ngroup::r-x\nmask::r-x\nother::r-x\n"
            "default:user::---\ndefault:user:daemon:rw-\ndefault:group::---\n"
            "default:mask::rw-\ndefault:other::---\n\n");
}

TEST_F(FileSecurity, TheSamePathIsReadOnceAndAgainAfterAnEmptyOne) {
  fs.SetFileName(R"(C:\file.txt)");
  fs.SetFileName(R"(C:\file.txt)");
  EXPECT_THAT(got, ElementsAre(Event{0, 0}));
  fs.SetFileName("");  // an empty path is the root of the current drive
  EXPECT_EQ(fs.FileName(), "\\");
  EXPECT_TRUE(fs.TargetIsDirectory());
  fs.SetFileName(R"(C:\file.txt)");
  EXPECT_THAT(got, ElementsAre(Event{0, 0}, Event{0, 0}, Event{0, 0}));
  EXPECT_TRUE(fs.TargetIsFile());

  fs.SetFileName(R"(Q:\x)");  // no such drive: the name is cleared
  fs.ReadSecurity();
  EXPECT_THAT(got, ElementsAre(Event{0, 0}, Event{0, 0}, Event{0, 0}, Event{14, 0}, Event{2, 0}));
}

TEST_F(FileSecurity, IndexesOutsideTheItemsAreRefused) {
  GiveFileAccountsABA();
  fs.SetFileName(R"(C:\file.txt)");
  ASSERT_EQ(fs.SecurityItems().size(), 5u);
  const std::pair<int, bool> cases[] = {{5, true}, {-1, true}, {5, false}, {-1, false}};
  for (const auto& [index, file_rights] : cases) {
    SCOPED_TRACE(index);
    try {
      if (file_rights) {
        fs.SetFileRights(index, {srRead});
      } else {
        fs.SetDirectoryRights(index, {srRead});
      }
      ADD_FAILURE() << "accepted";
    } catch (const EFileSecurityError& e) {
      EXPECT_EQ(e.Message(), "Index [" + std::to_string(index) + "] is out of bounds.");
    }
  }
  fs.SetFileRights(4, {srRead});
  EXPECT_EQ(fs.SecurityItems()[4].FileRights, TSecurityRights{srRead});
}

TEST_F(FileSecurity, UnknownAccounts) {
  fs.SetFileName(R"(C:\file.txt)");
  try {
    fs.AddAccount(fs.ComputerName(), "no-such-account-here");
    ADD_FAILURE() << "accepted";
  } catch (const EFileSecurityError& e) {
    EXPECT_EQ(e.Message(), "No mapping between account names and security IDs was done.");
  }
  const int index = fs.AddAccount("OTHERBOX", "Everyone");
  EXPECT_EQ(fs.SecurityItems()[index].Account, "Everyone");
  EXPECT_EQ(fs.SecurityItems()[index].Domain, "OTHERBOX");  // the system the look-up named
  EXPECT_EQ(fs.SecurityItems()[index].NameUse, 5);

  // An entry whose id no account has ends the read; the items completed before it stay (the
  // owning group's item was still open).
  if (getgrgid(54321)) GTEST_SKIP() << "gid 54321 has a group here";
  Setfacl("u::rw-,g::r--,g:54321:r--,m::r--,o::---", Host("file.txt"));
  got.clear();
  fs.ReadSecurity();
  EXPECT_THAT(got, ElementsAre(Event{1332, 5}));
  EXPECT_THAT(fs.Accounts(), ElementsAre(owner));
}

TEST_F(FileSecurity, DrivesWithoutAclsOrRootsReportAndWritingFails) {
  struct Case {
    const char* path;
    Event event;
  };
  const Case cases[] = {
      {R"(Q:\file.txt)", {14, 0}},        // no such drive
      {R"(U:\file.txt)", {13, 0}},        // a drive of unknown type
      {R"(C:\missing.txt)", {2, 1}},      // the volume keeps ACLs, the file is not there
      {R"(P:\version)", {0xFFFFFFFE, 0}}  // procfs keeps none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    got.clear();
    fs.SetFileName(c.path);
    EXPECT_THAT(got, ElementsAre(c.event));
  }
  EXPECT_EQ(fs.FileName(), "");
  EXPECT_TRUE(fs.SecurityItems().empty());
  EXPECT_TRUE(fs.TargetIsFile());
  const int index = fs.AddAccount(fs.ComputerName(), "EVERYONE");
  fs.SetFileRights(index, {srFullControl});
  fs.WriteSecurity();
  EXPECT_THAT(set, ElementsAre(Event{3, 12}));  // no file name to write to

  // Carries on without an exception and says why; the ACL was not read, so nothing is written.
  EXPECT_EQ(GrantAccess(fs, R"(P:\version)"), "the volume keeps no access-control lists");
  EXPECT_THAT(set, ElementsAre(Event{3, 12}));
}

// Whatever EVERYONE could do before, it can read and run the file afterwards, and no more; the
// owner and the group keep their rights.
TEST_F(FileSecurity, GrantAccessLetsEveryoneReadAndRunOnly) {
  const std::pair<mode_t, std::string> cases[] = {
      {0640, "user::rw-\ngroup::r--\nother::r-x\n\n"},
      {0666, "user::rw-\ngroup::rw-\nother::r-x\n\n"},  // the archive's or the umask's write
      {0757, "user::rwx\ngroup::r-x\nother::r-x\n\n"},
  };
  for (const auto& [mode, acl] : cases) {
    chmod(Host("file.txt").c_str(), mode);
    EXPECT_EQ(GrantAccess(fs, R"(C:\file.txt)"), "") << std::oct << mode;
    EXPECT_EQ(Getfacl(Host("file.txt")), acl) << std::oct << mode;
    EXPECT_EQ(GrantAccess(fs, R"(C:\file.txt)"), "");  // read afresh: the same result
    EXPECT_EQ(Getfacl(Host("file.txt")), acl) << std::oct << mode;
  }
  EXPECT_THAT(set, ElementsAreArray(std::vector<Event>(6, Event{0, 0})));
}

// A read that stops at an entry no account has would leave the owning group, the mask and the
// entries after it out of the list; written back, the ACL would lose their rights.
TEST_F(FileSecurity, GrantAccessWritesNothingAfterAnIncompleteRead) {
  if (getgrgid(54321)) GTEST_SKIP() << "gid 54321 has a group here";
  Setfacl("u::rw-,g::r--,g:54321:r--,u:daemon:rw-,m::rw-,o::---", Host("file.txt"));
  const std::string before = Getfacl(Host("file.txt"));
  EXPECT_EQ(GrantAccess(fs, R"(C:\file.txt)"),
            "No mapping between account names and security IDs was done.");
  EXPECT_THAT(got, ElementsAre(Event{1332, 5}));
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(Getfacl(Host("file.txt")), before);
}

}  // namespace

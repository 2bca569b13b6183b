// The security layer under the access-rights component: account names, ACL room, and what
// cannot be written as a POSIX ACL.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include "platform/security.h"
#include "platform/system_message.h"
#include "tests/temp_tree.h"

namespace {

using platform::Sid;

TEST(Security, AccountNamesAndSids) {
  struct Case {
    const char* name;
    uint32_t error;
    Sid sid;
    uint8_t use;
  };
  // These cases require the host to have both a daemon user and a daemon group.
  const uid_t daemon_uid = getpwnam("daemon")->pw_uid;
  const gid_t daemon_gid = getgrnam("daemon")->gr_gid;
  const Case cases[] = {
      {"EVERYONE", 0, {Sid::Kind::Everyone, 0}, platform::SidTypeWellKnownGroup},
      {"everyone", 0, {Sid::Kind::Everyone, 0}, platform::SidTypeWellKnownGroup},
      {"daemon", 0, {Sid::Kind::User, daemon_uid}, platform::SidTypeUser},  // users first
      {"unix user\\daemon", 0, {Sid::Kind::User, daemon_uid}, platform::SidTypeUser},
      {"Unix Group\\daemon", 0, {Sid::Kind::Group, daemon_gid}, platform::SidTypeGroup},
      {"Elsewhere\\daemon", platform::ERROR_NONE_MAPPED, {}, 0},
      {"no-such-account-here", platform::ERROR_NONE_MAPPED, {}, 0},
      {"", platform::ERROR_NONE_MAPPED, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Account account;
    ASSERT_EQ(platform::LookupAccountName("", c.name, account), c.error);
    if (c.error) continue;
    EXPECT_EQ(account.sid, c.sid);
    EXPECT_EQ(account.name_use, c.use);
    // Naming the SID again gives a name that looks up to the same SID.
    platform::Account named;
    // The name from the SID need not equal the one looked up, but it must lead back to the same
    // SID.
    ASSERT_EQ(platform::LookupAccountSid("", account.sid, named), 0u);
    platform::Account again;
    ASSERT_EQ(platform::LookupAccountName("", named.name, again), 0u);
    EXPECT_EQ(again.sid, account.sid);
  }
  // Everyone is S-1-1-0. Users are S-1-22-1-uid and groups are S-1-22-2-gid.
  EXPECT_EQ(Sid({Sid::Kind::Everyone, 0}).ToString(), "S-1-1-0");
  EXPECT_EQ(Sid({Sid::Kind::User, 1000}).ToString(), "S-1-22-1-1000");
  EXPECT_EQ(Sid({Sid::Kind::Group, 100}).ToString(), "S-1-22-2-100");
  platform::Account account;
  EXPECT_EQ(platform::LookupAccountSid("", {Sid::Kind::User, 0x7FFFFFF0}, account),
            platform::ERROR_NONE_MAPPED);
  EXPECT_EQ(platform::SystemMessage(platform::ERROR_NONE_MAPPED),
            "No mapping between account names and security IDs was done.");
  // A code the message table does not know gives an empty string.
  EXPECT_EQ(platform::SystemMessage(0xDEAD), "");
}

TEST(Security, AnAclHoldsWhatItsSizeAllows) {
  const Sid everyone{Sid::Kind::Everyone, 0}, user{Sid::Kind::User, 1};
  platform::Acl acl;
  // Seven bytes is too small even for the 8-byte ACL header. Too large a size instead gives
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(acl.Initialize(7), platform::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(acl.Initialize(0x10000), platform::ERROR_INVALID_PARAMETER);
  // The size is 8 for the header, plus 8 for an ACE header and mask with a 12-byte Everyone SID,
  // plus 8 with a 16-byte user SID. That makes 52 bytes, room for exactly these two ACEs.
  ASSERT_EQ(acl.Initialize(8 + (8 + 12) + (8 + 16)), 0u);
  EXPECT_EQ(acl.AddAccessAllowedAce(0x20, 1, everyone), platform::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(acl.AddAccessAllowedAce(platform::OBJECT_INHERIT_ACE, 1, everyone), 0u);
  EXPECT_EQ(acl.AddAccessAllowedAce(0, 1, user), 0u);
  // A third ACE does not fit, and the size check shows it was not added.
  EXPECT_EQ(acl.AddAccessAllowedAce(0, 1, everyone), platform::ERROR_ALLOTTED_SPACE_EXCEEDED);
  EXPECT_EQ(acl.aces().size(), 2u);
}

TEST(Security, DenialsAreRefusedRatherThanDropped) {
  tests::TempTree tree;
  tree.File("c/f");
  // The mode is set to a known value so the test can check afterwards that nothing changed it.
  chmod(tree.Path("c/f").c_str(), 0640);
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=" + tree.Path("c"));
  const std::vector<platform::Ace> dacl = {
      {platform::ACCESS_ALLOWED_ACE_TYPE, 0, platform::FILE_ALL_ACCESS, {Sid::Kind::Everyone, 0}},
      {platform::ACCESS_DENIED_ACE_TYPE, 0, platform::FILE_GENERIC_WRITE, {Sid::Kind::User, 1}},
  };
  // The deny entry cannot be written as a POSIX ACL, so the whole call is refused instead of
  // applying only the allow entry.
  EXPECT_EQ(platform::SetFileSecurity(R"(C:\f)", dacl), platform::ERROR_NOT_SUPPORTED);
  struct stat st;
  ASSERT_EQ(stat(tree.Path("c/f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(platform::SetFileSecurity(R"(C:\missing)", dacl), platform::ERROR_FILE_NOT_FOUND);
  // A missing file on a mapped drive gives ERROR_FILE_NOT_FOUND, while an empty path gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(platform::SetFileSecurity("", dacl), platform::ERROR_PATH_NOT_FOUND);
}

}  // namespace

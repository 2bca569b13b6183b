/*
 * Maps Windows-style security onto POSIX users, groups and ACLs. A Sid stands for a uid, a gid or
 * everyone. The two account lookups translate between Sids and names through the password and
 * group databases. GetFileSecurity turns a file's access ACL, plus a folder's default ACL, into
 * allowed ACEs. SetFileSecurity reduces each ACE to rwx bits per account, gathers them in an
 * AclBuilder and writes the access ACL and, for folders, the default ACL. The Acl class only keeps
 * size accounting and a list of ACEs.
 */
#include "platform/security.h"

#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <acl/libacl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace platform {
namespace {

constexpr int kRead = 4, kWrite = 2, kExecute = 1, kAll = 7;

// std::equal over both ranges also compares lengths, so "Unix" does not match "Unix User".
bool SameNameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// Domains that tell a group from a user of the same name.
constexpr std::string_view kUserDomain = "Unix User";
constexpr std::string_view kGroupDomain = "Unix Group";

Account EveryoneAccount() {
  return {{Sid::Kind::Everyone, 0}, "EVERYONE", "", SidTypeWellKnownGroup};
}

// The password and group databases, with buffers as large as the entries need.
std::optional<std::string> UserName(uid_t uid) {
  // The buffer is fixed at 16384 bytes; a lookup that fails for any reason, or finds no entry,
  // gives nothing.
  std::vector<char> buffer(16384);
  passwd entry, *found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return std::string(found->pw_name);
}

std::optional<std::string> GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry, *found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return std::string(found->gr_name);
}

std::optional<uid_t> UserId(const std::string& name) {
  std::vector<char> buffer(16384);
  passwd entry, *found = nullptr;
  if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  return found->pw_uid;
}

std::optional<gid_t> GroupId(const std::string& name) {
  std::vector<char> buffer(16384);
  group entry, *found = nullptr;
  if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return {};
  return found->gr_gid;
}

Account UserAccount(uid_t uid, const std::string& name) {
  // A user account's domain is ComputerName().
  return {{Sid::Kind::User, uid}, name, ComputerName(), SidTypeUser};
}

// A group that shares its name with a user (as a user's private group does) is named with its
// domain, so that every account has a name of its own.
Account GroupAccount(gid_t gid, const std::string& name) {
  // With a user "alice" and a group "alice", the group is named "Unix Group\alice" in domain "Unix
  // Group", a form LookupAccountName accepts back.
  if (UserId(name))
    return {{Sid::Kind::Group, gid},
            std::string(kGroupDomain) + "\\" + name,
            std::string(kGroupDomain),
            SidTypeGroup};
  return {{Sid::Kind::Group, gid}, name, ComputerName(), SidTypeGroup};
}

// An ACL entry as an account and its rwx bits (4, 2, 1).
struct Entry {
  Sid sid;
  int perms;
};

// The entries of a POSIX ACL in its own order (owning user, named users, owning group, named
// groups, other), the mask entry applied to the group class and left out.
std::vector<Entry> EntriesOf(acl_t acl, const struct stat& st) {
  std::vector<Entry> entries;
  // Holds the indexes of named users, the owning group and named groups, the class the mask
  // limits; the owning user and other are never masked.
  std::vector<size_t> group_class;
  // An ACL with no mask entry leaves the group class as it is, since kAll keeps every bit.
  int mask = kAll;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t permset;
    acl_get_tag_type(entry, &tag);
    acl_get_permset(entry, &permset);
    int perms = (acl_get_perm(permset, ACL_READ) == 1 ? kRead : 0) |
                (acl_get_perm(permset, ACL_WRITE) == 1 ? kWrite : 0) |
                (acl_get_perm(permset, ACL_EXECUTE) == 1 ? kExecute : 0);
    Sid sid;
    switch (tag) {
      case ACL_USER_OBJ:
        sid = {Sid::Kind::User, st.st_uid};
        break;
      case ACL_USER:
      case ACL_GROUP: {
        void* qualifier = acl_get_qualifier(entry);
        uint32_t id =
            tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
        acl_free(qualifier);
        sid = {tag == ACL_USER ? Sid::Kind::User : Sid::Kind::Group, id};
        group_class.push_back(entries.size());
        break;
      }
      case ACL_GROUP_OBJ:
        sid = {Sid::Kind::Group, st.st_gid};
        group_class.push_back(entries.size());
        break;
      // The mask may come after the entries it limits, so it is only recorded here and applied
      // after the loop: a group with 7 under a mask of 5 ends with 5.
      case ACL_MASK:
        mask = perms;
        continue;
      default:  // ACL_OTHER
        sid = {Sid::Kind::Everyone, 0};
        break;
    }
    entries.push_back({sid, perms});
  }
  for (size_t i : group_class)
    entries[i].perms &= mask;
  return entries;
}

DWORD FileMaskOf(int perms) {
  // Full rwx becomes FILE_ALL_ACCESS rather than the union of the three generic file masks.
  if (perms == kAll) return FILE_ALL_ACCESS;
  return ((perms & kRead) ? FILE_GENERIC_READ : 0) | ((perms & kWrite) ? FILE_GENERIC_WRITE : 0) |
         ((perms & kExecute) ? FILE_GENERIC_EXECUTE : 0);
}

DWORD GenericMaskOf(int perms) {
  // Used for the inherit-only ACEs that GetFileSecurity makes from a folder's default ACL.
  if (perms == kAll) return GENERIC_ALL;
  return ((perms & kRead) ? GENERIC_READ : 0) | ((perms & kWrite) ? GENERIC_WRITE : 0) |
         ((perms & kExecute) ? GENERIC_EXECUTE : 0);
}

// The rwx bits a mask grants: its generic rights, or the data rights at its core.
int PermsOfMask(DWORD mask) {
  // GENERIC_ALL grants all three bits. Otherwise each bit comes from its generic right or the
  // matching data right, and any other bits of the mask are ignored.
  const bool all = mask & GENERIC_ALL;
  return ((all || (mask & (GENERIC_READ | FILE_READ_DATA))) ? kRead : 0) |
         ((all || (mask & (GENERIC_WRITE | FILE_WRITE_DATA))) ? kWrite : 0) |
         ((all || (mask & (GENERIC_EXECUTE | FILE_EXECUTE))) ? kExecute : 0);
}

// Rights gathered per account for one POSIX ACL; the owning user, owning group and other
// always have an entry.
class AclBuilder {
 public:
  // The three base entries start with no rights, so an account that no ACE names gets none. The
  // owner and group are kept to choose the _OBJ tags in AddEntry.
  explicit AclBuilder(const struct stat& st)
      : entries_{{{Sid::Kind::User, st.st_uid}, 0},
                 {{Sid::Kind::Group, st.st_gid}, 0},
                 {{Sid::Kind::Everyone, 0}, 0}},
        owner_(st.st_uid),
        group_(st.st_gid) {}

  // Rights for the same Sid are ORed together: one ACE granting read and another granting write
  // give 6.
  void Grant(const Sid& sid, int perms) {
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.sid == sid; });
    if (entry == entries_.end()) {
      entries_.push_back({sid, perms});
    } else {
      entry->perms |= perms;
    }
  }

  // The ACL, its mask computed from the group class; nullptr (errno set) on failure.
  acl_t Build() const {
    // The extra slot leaves room for the mask entry that acl_calc_mask may add.
    acl_t acl = acl_init(static_cast<int>(entries_.size()) + 1);
    if (!acl) return nullptr;
    for (const Entry& e : entries_) {
      if (!AddEntry(acl, e)) {
        acl_free(acl);
        return nullptr;
      }
    }
    // More than three entries means named users or groups, and POSIX then needs a mask.
    // acl_calc_mask sets it to the union of the group class, so no granted right is masked out;
    // three entries stay a minimal ACL.
    if (entries_.size() > 3 && acl_calc_mask(&acl) != 0) {
      acl_free(acl);
      return nullptr;
    }
    return acl;
  }

 private:
  bool AddEntry(acl_t acl, const Entry& e) const {
    acl_entry_t entry;
    acl_permset_t permset;
    if (acl_create_entry(&acl, &entry) != 0 || acl_get_permset(entry, &permset) != 0) return false;
    acl_clear_perms(permset);
    if (e.perms & kRead) acl_add_perm(permset, ACL_READ);
    if (e.perms & kWrite) acl_add_perm(permset, ACL_WRITE);
    if (e.perms & kExecute) acl_add_perm(permset, ACL_EXECUTE);
    const uint32_t id = e.sid.id;
    switch (e.sid.kind) {
      case Sid::Kind::Everyone:
        return acl_set_tag_type(entry, ACL_OTHER) == 0;
      case Sid::Kind::User:
        // The owning user and the owning group get the _OBJ tags; any other id gets a named entry
        // with its id as qualifier.
        if (id == owner_) return acl_set_tag_type(entry, ACL_USER_OBJ) == 0;
        return acl_set_tag_type(entry, ACL_USER) == 0 && acl_set_qualifier(entry, &id) == 0;
      case Sid::Kind::Group:
        if (id == group_) return acl_set_tag_type(entry, ACL_GROUP_OBJ) == 0;
        return acl_set_tag_type(entry, ACL_GROUP) == 0 && acl_set_qualifier(entry, &id) == 0;
    }
    return false;
  }

  std::vector<Entry> entries_;
  uid_t owner_;
  gid_t group_;
};

// The file a DOS path names, with its status; error 0 or the Win32 code.
DWORD Examine(std::string_view dos_path, std::string& host, struct stat& st) {
  // host is filled only when the DOS path maps to a host path.
  std::optional<std::string> found = HostPath(dos_path);
  if (!found) return ERROR_PATH_NOT_FOUND;
  host = *found;
  return stat(host.c_str(), &st) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

DWORD SetAcl(const std::string& host, acl_type_t type, const AclBuilder& builder) {
  acl_t acl = builder.Build();
  if (!acl) return ErrorFromErrno(errno);
  const int result = acl_set_file(host.c_str(), type, acl);
  // errno is saved before acl_free, which may change it.
  const int error = errno;
  acl_free(acl);
  return result == 0 ? ERROR_SUCCESS : ErrorFromErrno(error);
}

}  // namespace

// Users and groups get their id as the last part: uid 1000 gives "S-1-22-1-1000" and gid 1000
// gives "S-1-22-2-1000".
std::string Sid::ToString() const {
  switch (kind) {
    case Kind::Everyone:
      return "S-1-1-0";
    case Kind::User:
      return "S-1-22-1-" + std::to_string(id);
    case Kind::Group:
      return "S-1-22-2-" + std::to_string(id);
  }
  return "";
}

// The system name is ignored. "EVERYONE" matches in any letter case.
DWORD LookupAccountName(std::string_view, std::string_view name, Account& account) {
  if (SameNameNoCase(name, "EVERYONE")) {
    account = EveryoneAccount();
    return ERROR_SUCCESS;
  }
  // "Unix User\name" and "Unix Group\name" ask one database; a plain name users, then groups.
  bool users = true, groups = true;
  // The domain is matched without regard to case; any domain other than the two makes both flags
  // false, so the name maps to nothing.
  if (size_t slash = name.find('\\'); slash != std::string_view::npos) {
    users = SameNameNoCase(name.substr(0, slash), kUserDomain);
    groups = SameNameNoCase(name.substr(0, slash), kGroupDomain);
    name.remove_prefix(slash + 1);
  }
  const std::string text(name);
  // An empty name, as in "Unix User\", maps to nothing.
  if (text.empty()) return ERROR_NONE_MAPPED;
  // A plain name that is both a user and a group resolves to the user.
  if (std::optional<uid_t> uid = users ? UserId(text) : std::nullopt) {
    account = UserAccount(*uid, text);
    return ERROR_SUCCESS;
  }
  if (std::optional<gid_t> gid = groups ? GroupId(text) : std::nullopt) {
    account = GroupAccount(*gid, text);
    return ERROR_SUCCESS;
  }
  return ERROR_NONE_MAPPED;
}

DWORD LookupAccountSid(std::string_view, const Sid& sid, Account& account) {
  std::optional<std::string> name;
  switch (sid.kind) {
    case Sid::Kind::Everyone:
      account = EveryoneAccount();
      return ERROR_SUCCESS;
    case Sid::Kind::User:
      name = UserName(sid.id);
      if (name) account = UserAccount(sid.id, *name);
      break;
    case Sid::Kind::Group:
      name = GroupName(sid.id);
      if (name) account = GroupAccount(sid.id, *name);
      break;
  }
  // An id with no database entry gives ERROR_NONE_MAPPED and leaves account untouched.
  return name ? ERROR_SUCCESS : ERROR_NONE_MAPPED;
}

std::string ComputerName() {
  char host[HOST_NAME_MAX + 1] = {};
  // Passing size - 1 into a zero-filled buffer keeps a terminator even when the name is truncated.
  if (gethostname(host, sizeof host - 1) != 0) return "";
  std::string name(host);
  // The name is cut at the first dot and at 15 characters, then upper-cased: "myhost.local" gives
  // "MYHOST". With no dot, npos makes the limit 15.
  name = name.substr(0, std::min(name.find('.'), size_t{15}));
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

DWORD Acl::Initialize(DWORD size) {
  // Only the sizes are recorded; the size must lie between kHeaderSize and 0xFFFF.
  if (size < kHeaderSize) return ERROR_INSUFFICIENT_BUFFER;
  if (size > 0xFFFF) return ERROR_INVALID_PARAMETER;
  size_ = size;
  used_ = kHeaderSize;
  aces_.clear();
  return ERROR_SUCCESS;
}

DWORD Acl::AddAccessAllowedAce(uint8_t flags, DWORD mask, const Sid& sid) {
  if (flags & ~VALID_INHERIT_FLAGS) return ERROR_INVALID_PARAMETER;
  // Each ACE takes 8 bytes plus its SID's length. An ACE that does not fit is refused, and the ACL
  // stays unchanged.
  const DWORD ace_size = 8 + sid.Length();
  if (used_ + ace_size > size_) return ERROR_ALLOTTED_SPACE_EXCEEDED;
  used_ += ace_size;
  aces_.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid});
  return ERROR_SUCCESS;
}

DWORD GetFileSecurity(std::string_view dos_path, std::vector<Ace>& dacl) {
  dacl.clear();
  std::string host;
  struct stat st;
  if (DWORD error = Examine(dos_path, host, st)) return error;
  acl_t access = acl_get_file(host.c_str(), ACL_TYPE_ACCESS);
  if (!access) return ErrorFromErrno(errno);
  const std::vector<Entry> own = EntriesOf(access, st);
  acl_free(access);
  // A file gives one ACE per access entry, in POSIX order, with no inheritance flags.
  if (!S_ISDIR(st.st_mode)) {
    for (const Entry& e : own)
      dacl.push_back({ACCESS_ALLOWED_ACE_TYPE, 0, FileMaskOf(e.perms), e.sid});
    return ERROR_SUCCESS;
  }
  // For a folder, each access entry becomes a container-inherit ACE, followed by the same
  // account's default entry as an object-inherit, inherit-only ACE. Default entries that match no
  // access entry come last.
  acl_t defaults = acl_get_file(host.c_str(), ACL_TYPE_DEFAULT);
  if (!defaults) return ErrorFromErrno(errno);
  std::vector<Entry> inherited = EntriesOf(defaults, st);
  acl_free(defaults);
  auto add_inherited = [&](const Entry& e) {
    dacl.push_back({ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE,
                    GenericMaskOf(e.perms), e.sid});
  };
  std::vector<bool> used(inherited.size(), false);
  for (const Entry& e : own) {
    dacl.push_back({ACCESS_ALLOWED_ACE_TYPE, CONTAINER_INHERIT_ACE, FileMaskOf(e.perms), e.sid});
    for (size_t i = 0; i < inherited.size(); ++i) {
      // used makes each default entry pair with at most one access entry, even when an account
      // appears twice.
      if (!used[i] && inherited[i].sid == e.sid) {
        used[i] = true;
        add_inherited(inherited[i]);
        break;
      }
    }
  }
  for (size_t i = 0; i < inherited.size(); ++i) {
    if (!used[i]) add_inherited(inherited[i]);
  }
  return ERROR_SUCCESS;
}

DWORD SetFileSecurity(std::string_view dos_path, const std::vector<Ace>& dacl) {
  std::string host;
  struct stat st;
  if (DWORD error = Examine(dos_path, host, st)) return error;
  const bool folder = S_ISDIR(st.st_mode);
  AclBuilder access(st), inherited(st);
  bool any_inherited = false;
  for (const Ace& ace : dacl) {
    // Any ACE that is not an allowed ACE stops the call before anything is written.
    if (ace.type != ACCESS_ALLOWED_ACE_TYPE) return ERROR_NOT_SUPPORTED;
    const int perms = PermsOfMask(ace.mask);
    // An inherit-only ACE feeds only the default ACL. On a file, that ACE has no effect at all,
    // since only folders get a default ACL.
    if (!(ace.flags & INHERIT_ONLY_ACE)) access.Grant(ace.sid, perms);
    if (folder && (ace.flags & OBJECT_INHERIT_ACE)) {
      inherited.Grant(ace.sid, perms);
      any_inherited = true;
    }
  }
  // The access ACL is written first; if the default ACL then fails, the access ACL has already
  // changed.
  if (DWORD error = SetAcl(host, ACL_TYPE_ACCESS, access)) return error;
  if (!folder) return ERROR_SUCCESS;
  if (any_inherited) return SetAcl(host, ACL_TYPE_DEFAULT, inherited);
  // A folder with no object-inherit ACE has its default ACL removed.
  return acl_delete_def_file(host.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

}  // namespace platform

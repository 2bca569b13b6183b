// File security over POSIX access-control lists, in the shape of the Win32 security services:
// security identifiers, account look-ups, and a file's discretionary ACL as a list of
// access-control entries (ACEs).
//
// Accounts are this host's users and groups. Their SIDs follow the mapping Samba uses for Unix
// ids: a user is S-1-22-1-uid, a group S-1-22-2-gid. The `other` class of a POSIX ACL is the
// Everyone account, S-1-1-0, named "EVERYONE". Every account has a name of its own: a group
// that shares its name with a user (a user's private group, as "ann" and "ann") is named
// "Unix Group\ann". Look-ups always use this host's password and group databases, whatever
// system is named: network file systems here carry the numeric ids the local databases name.
//
// Rights: read, write and execute map onto r, w and x; full control is rwx. Delete, change
// permissions and take ownership have no POSIX bit: they are dropped when an ACL is written and
// never appear when one is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/last_error.h"

namespace platform {

inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_NONE_MAPPED = 1332;
inline constexpr DWORD ERROR_ALLOTTED_SPACE_EXCEEDED = 1344;

// Access masks: the standard rights, the file-specific ones and the generic ones.
inline constexpr DWORD DELETE = 0x00010000;
inline constexpr DWORD WRITE_DAC = 0x00040000;
inline constexpr DWORD WRITE_OWNER = 0x00080000;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_EXECUTE = 0x0020;
inline constexpr DWORD FILE_GENERIC_READ = 0x00120089;
inline constexpr DWORD FILE_GENERIC_WRITE = 0x00120116;
inline constexpr DWORD FILE_GENERIC_EXECUTE = 0x001200A0;
inline constexpr DWORD FILE_ALL_ACCESS = 0x001F01FF;
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;

// ACE types and inheritance flags.
inline constexpr uint8_t ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr uint8_t ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr uint8_t OBJECT_INHERIT_ACE = 0x01;
inline constexpr uint8_t CONTAINER_INHERIT_ACE = 0x02;
inline constexpr uint8_t NO_PROPAGATE_INHERIT_ACE = 0x04;
inline constexpr uint8_t INHERIT_ONLY_ACE = 0x08;
inline constexpr uint8_t VALID_INHERIT_FLAGS = 0x1F;

// What kind of account a look-up found (SID_NAME_USE).
inline constexpr uint8_t SidTypeUser = 1;
inline constexpr uint8_t SidTypeGroup = 2;
inline constexpr uint8_t SidTypeWellKnownGroup = 5;

// A security identifier: Everyone, or a user or group id.
struct Sid {
  enum class Kind : uint8_t { Everyone, User, Group };
  Kind kind = Kind::Everyone;
  uint32_t id = 0;

  // The size of its binary form: 8 bytes of header and 4 per sub-authority.
  DWORD Length() const { return kind == Kind::Everyone ? 12 : 16; }
  // "S-1-1-0", "S-1-22-1-1000", "S-1-22-2-100".
  std::string ToString() const;
  bool operator==(const Sid&) const = default;
};

struct Account {
  Sid sid;
  std::string name;
  std::string domain;  // this computer's name ("Unix Group" for a qualified group), empty
                       // for Everyone
  uint8_t name_use = 0;
};

// The account of a name: "EVERYONE" in any case, else a user, else a group of that name;
// "Unix User\name" and "Unix Group\name" look in one database only. ERROR_NONE_MAPPED when
// there is none.
DWORD LookupAccountName(std::string_view system, std::string_view name, Account& account);

// The account of a SID; ERROR_NONE_MAPPED for an id that no user or group has.
DWORD LookupAccountSid(std::string_view system, const Sid& sid, Account& account);

// This computer's name: the host name up to its first dot, upper-cased, at most 15 characters.
std::string ComputerName();

struct Ace {
  uint8_t type = ACCESS_ALLOWED_ACE_TYPE;
  uint8_t flags = 0;
  DWORD mask = 0;
  Sid sid;
};

// An ACL under construction, with the room it was given: each ACE takes 8 bytes plus its SID.
class Acl {
 public:
  static constexpr DWORD kHeaderSize = 8;

  // Gives the ACL `size` bytes, header included: ERROR_INSUFFICIENT_BUFFER below the header,
  // ERROR_INVALID_PARAMETER above 65535.
  DWORD Initialize(DWORD size);

  // Appends an access-allowed ACE; ERROR_ALLOTTED_SPACE_EXCEEDED when it does not fit,
  // ERROR_INVALID_PARAMETER for flags outside VALID_INHERIT_FLAGS.
  DWORD AddAccessAllowedAce(uint8_t flags, DWORD mask, const Sid& sid);

  const std::vector<Ace>& aces() const { return aces_; }

 private:
  DWORD size_ = 0;
  DWORD used_ = kHeaderSize;
  std::vector<Ace> aces_;
};

// The discretionary ACL of a file or folder, made from its POSIX ACLs:
// - a file: one access-allowed ACE per entry of its access ACL, with file-specific masks
//   (rwx gives FILE_ALL_ACCESS);
// - a folder: per account, an ACE with CONTAINER_INHERIT_ACE and a file-specific mask from its
//   access ACL (the folder itself and the folders made in it), then one with
//   OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE and a generic mask from its default ACL (what files
//   made in it inherit; rwx gives GENERIC_ALL). Accounts of the default ACL alone follow.
// The owning user, the owning group and `other` are accounts like the named entries, in the
// ACL's order. A named user or group and the owning group get their effective rights (the
// ACL's mask applied). Error 0, or the Win32 code of the failure.
DWORD GetFileSecurity(std::string_view dos_path, std::vector<Ace>& dacl);

// Writes a discretionary ACL as the file's POSIX ACLs. Every access-allowed ACE that is not
// INHERIT_ONLY_ACE adds its rights to the access ACL; on a folder, every one with
// OBJECT_INHERIT_ACE adds them to the default ACL as well, which is removed when no ACE does.
// Several ACEs for one account add up. The owner's user SID becomes the owning-user entry, the
// owning group's SID the owning-group entry, Everyone `other`; an entry that no ACE names gets
// no rights, as an account missing from a Windows DACL has none. A denying ACE has no POSIX
// form: the whole ACL is refused with ERROR_NOT_SUPPORTED rather than written without it
// (which would grant more than asked). Error 0, or the Win32 code of the failure.
DWORD SetFileSecurity(std::string_view dos_path, const std::vector<Ace>& dacl);

}  // namespace platform

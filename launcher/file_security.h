// TNTFileSecurity: reads the access-control list of one file or folder into a list of accounts
// with a simplified set of rights, lets its user add accounts and change their rights, and
// writes an ACL built from that list back.
//
// Over POSIX ACLs (platform/security.h): an account is an ACL entry's user or group, the owning
// user and group are accounts too, and the `other` class is "EVERYONE". For a file the rights
// are those of its access ACL. For a folder, `DirectoryRights` are the folder's own (its access
// ACL) and `FileRights` what files created in it inherit (its default ACL). Read, write and
// execute are r, w and x; full control is rwx. Delete, change permissions and take ownership
// have no POSIX bit: they survive in the list but are dropped when written.
//
// Failures of the steps are reported through OnGetSecurity and OnSetSecurity with an error
// code and the step's location (the constants below); account look-ups and bad indexes raise
// EFileSecurityError.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace launcher {

enum TSecurityRight : uint8_t {
  srRead,
  srWrite,
  srExecute,
  srDelete,
  srChangePermissions,
  srTakeOwnership,
  srFullControl,
};

// A set of rights in one byte: bit n stands for the right of value n.
class TSecurityRights {
 public:
  constexpr TSecurityRights() = default;
  constexpr TSecurityRights(std::initializer_list<TSecurityRight> rights) {
    for (TSecurityRight r : rights)
      Include(r);
  }

  constexpr void Include(TSecurityRight right) { bits_ |= static_cast<uint8_t>(1u << right); }
  constexpr bool Contains(TSecurityRight right) const { return bits_ & (1u << right); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }
  constexpr bool operator==(const TSecurityRights&) const = default;

 private:
  uint8_t bits_ = 0;
};

// The mask conversions. Full control stands for FILE_ALL_ACCESS (0x1F01FF) or GENERIC_ALL
// (0x10000000) only as the sole element of a set, and is produced only from exactly that mask.
TSecurityRights FileMaskToRights(uint32_t mask);
TSecurityRights GenericMaskToRights(uint32_t mask);
uint32_t RightsToFileMask(TSecurityRights rights);
uint32_t RightsToGenericMask(TSecurityRights rights);

struct TSecurityListItem {
  std::string Account;  // as given to AddAccount, or as the system names the entry's account
  std::string Domain;   // the account's domain; the system looked up for local and built-in ones
  uint8_t NameUse = 0;  // the kind of account the look-up reported (1 to 8), else 0
  TSecurityRights FileRights;
  TSecurityRights DirectoryRights;
};

class EFileSecurityError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TNTFileSecurity;
using TNTFileSecurityEvent =
    std::function<void(TNTFileSecurity& sender, uint32_t error, uint32_t location)>;

// Error values of the events besides the system's error codes.
inline constexpr uint32_t kErrorNoFileName = 2;                  // ReadSecurity without FileName
inline constexpr uint32_t kErrorUnknownDriveType = 13;           // the root's drive type is unknown
inline constexpr uint32_t kErrorNoRootDirectory = 14;            // the root does not exist
inline constexpr uint32_t kErrorVolumeWithoutAcls = 0xFFFFFFFE;  // -2: the volume keeps no ACLs
inline constexpr uint32_t kErrorEmptyAcl = 0xFFFFFFFF;           // -1: the ACL has no entry

// Locations: the step that reported. Steps 2, 4, 10 and 11 are parts of the security
// descriptor handling of the original platform that cannot fail over POSIX ACLs; their codes
// are kept so that handlers see the same table.
inline constexpr uint32_t kAtGeneral = 0;  // FileName assignment, ReadSecurity start, and success
inline constexpr uint32_t kAtGetFileSecurity = 1;  // reading the file's ACLs
inline constexpr uint32_t kAtGetDacl = 2;          // taking the ACL from the descriptor
inline constexpr uint32_t kAtAclInformation = 3;   // counting the entries (-1: none)
inline constexpr uint32_t kAtGetAce = 4;           // taking one entry (read or write)
inline constexpr uint32_t kAtLookupSid = 5;        // naming an entry's account
inline constexpr uint32_t kAtInitializeAcl = 6;    // making room for the new ACL
inline constexpr uint32_t kAtLookupAccount = 7;    // finding an item's account
inline constexpr uint32_t kAtAddAce = 8;           // adding an entry
inline constexpr uint32_t kAtInitializeDescriptor = 10;
inline constexpr uint32_t kAtSetDescriptorDacl = 11;
inline constexpr uint32_t kAtSetFileSecurity = 12;  // writing the file's ACLs

class TNTFileSecurity {
 public:
  TNTFileSecurity();

  int Tag = 0;
  TNTFileSecurityEvent OnGetSecurity;
  TNTFileSecurityEvent OnSetSecurity;

  // Assigning a path other than the current one (compared case-sensitively) examines its
  // drive and volume and, when the volume keeps ACLs, reads the path's ACL.
  void SetFileName(const std::string& path);
  const std::string& FileName() const { return file_name_; }

  // This computer's name, read at each change of FileName, and the system accounts are looked
  // up on: this computer, or the server of a network drive.
  const std::string& ComputerName() const { return computer_name_; }
  const std::string& ServerName() const { return server_name_; }
  bool TargetIsFile() const { return target_is_file_; }
  bool TargetIsDirectory() const { return target_is_directory_; }

  const std::vector<TSecurityListItem>& SecurityItems() const { return items_; }
  const std::vector<std::string>& Accounts() const { return accounts_; }

  // Replaces the items with the entries of FileName's ACL; consecutive entries of one account
  // make one item. Fires OnGetSecurity once with the outcome.
  void ReadSecurity();

  // Appends an item with no rights for the account (no search for an existing one) and returns
  // its index; raises EFileSecurityError with the system's message when the look-up fails.
  int AddAccount(const std::string& system, const std::string& account);

  // Raise EFileSecurityError "Index [n] is out of bounds." for an index outside the items.
  void SetFileRights(int index, TSecurityRights rights);
  void SetDirectoryRights(int index, TSecurityRights rights);

  // Writes an ACL made of the items, in order, to FileName: for a file one entry per item with
  // FileRights; for a folder one inherited by files (FileRights) and one for the folder itself
  // (DirectoryRights), each only when not empty. Fires OnSetSecurity once with the outcome;
  // raises EFileSecurityError when an item's account cannot be looked up for the size.
  void WriteSecurity();

 private:
  void FireGet(uint32_t error, uint32_t location);
  void FireSet(uint32_t error, uint32_t location);
  void ClearItems();
  void Append(TSecurityListItem item);
  TSecurityListItem& Item(int index);
  // The domain an item shows: for a local or built-in account the system it was looked up on.
  static std::string DomainShown(const std::string& domain, const std::string& system);

  std::string file_name_;
  std::string computer_name_;
  std::string server_name_;
  bool target_is_file_ = false;
  bool target_is_directory_ = false;
  std::vector<TSecurityListItem> items_;
  std::vector<std::string> accounts_;
};

}  // namespace launcher

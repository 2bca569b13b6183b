/*
 * Translates between system access masks and the simplified rights sets, and carries one file's or
 * folder's ACL as a list of per-account items. SetFileName works out the drive, the server that
 * names accounts and whether the target is a file or a folder, then calls ReadSecurity, which
 * rebuilds the items and their parallel account names from the ACL. AddAccount, SetFileRights and
 * SetDirectoryRights edit that list, and WriteSecurity builds an ACL from it in item order and
 * writes it to the same path. Each outcome reaches OnGetSecurity or OnSetSecurity as an error code
 * and a location.
 */
#include "launcher/file_security.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/security.h"
#include "platform/system_message.h"

namespace launcher {
namespace {

// The rights of the table, with the file-specific and generic masks each stands for.
struct RightMasks {
  // The right this row describes, which MaskToRights and RightsToMask include or test.
  TSecurityRight right;
  uint32_t file_mask;
  uint32_t generic_mask;
};

// srFullControl has no row: it is handled only by the exact-mask cases in the public conversions.
constexpr RightMasks kRightMasks[] = {
    {srRead, platform::FILE_GENERIC_READ, platform::GENERIC_READ},
    {srWrite, platform::FILE_GENERIC_WRITE, platform::GENERIC_WRITE},
    {srExecute, platform::FILE_GENERIC_EXECUTE, platform::GENERIC_EXECUTE},
    {srDelete, platform::DELETE, platform::DELETE},
    {srChangePermissions, platform::WRITE_DAC, platform::WRITE_DAC},
    {srTakeOwnership, platform::WRITE_OWNER, platform::WRITE_OWNER},
};

constexpr TSecurityRights kFullControlOnly = {srFullControl};

// A right is in a mask when every bit of the mask it stands for is.
TSecurityRights MaskToRights(uint32_t mask, uint32_t RightMasks::*which) {
  TSecurityRights rights;
  for (const RightMasks& r : kRightMasks) {
    // Masks of several rights may share bits, so a right counts only when all of its bits are
    // present, not just some.
    if ((mask & r.*which) == r.*which) rights.Include(r.right);
  }
  return rights;
}

uint32_t RightsToMask(TSecurityRights rights, uint32_t RightMasks::*which) {
  uint32_t mask = 0;
  for (const RightMasks& r : kRightMasks) {
    // srFullControl matches no row, so inside a larger set it adds no bits of its own.
    if (rights.Contains(r.right)) mask |= r.*which;
  }
  return mask;
}

}  // namespace

TSecurityRights FileMaskToRights(uint32_t mask) {
  // Only an exact match gives full control; a mask with one bit fewer is split into the separate
  // rights.
  if (mask == platform::FILE_ALL_ACCESS) return kFullControlOnly;
  return MaskToRights(mask, &RightMasks::file_mask);
}

TSecurityRights GenericMaskToRights(uint32_t mask) {
  if (mask == platform::GENERIC_ALL) return kFullControlOnly;
  return MaskToRights(mask, &RightMasks::generic_mask);
}

uint32_t RightsToFileMask(TSecurityRights rights) {
  // Equality with the set holding only full control; a set with full control plus other rights
  // goes through the table instead.
  if (rights == kFullControlOnly) return platform::FILE_ALL_ACCESS;
  return RightsToMask(rights, &RightMasks::file_mask);
}

uint32_t RightsToGenericMask(TSecurityRights rights) {
  if (rights == kFullControlOnly) return platform::GENERIC_ALL;
  return RightsToMask(rights, &RightMasks::generic_mask);
}

TNTFileSecurity::TNTFileSecurity() {
  items_.reserve(10);
}

void TNTFileSecurity::FireGet(uint32_t error, uint32_t location) {
  if (OnGetSecurity) OnGetSecurity(*this, error, location);
}

void TNTFileSecurity::FireSet(uint32_t error, uint32_t location) {
  if (OnSetSecurity) OnSetSecurity(*this, error, location);
}

void TNTFileSecurity::ClearItems() {
  items_.clear();
  accounts_.clear();
}

void TNTFileSecurity::Append(TSecurityListItem item) {
  // accounts_ stays index for index with items_, so Accounts()[i] names the item that Item(i)
  // returns.
  accounts_.push_back(item.Account);
  items_.push_back(std::move(item));
}

std::string TNTFileSecurity::DomainShown(const std::string& domain, const std::string& system) {
  std::string upper = domain;
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The comparison is case-blind, so "builtin" or "nt authority" also show the system's name, as
  // does an empty domain.
  return upper.empty() || upper == "BUILTIN" || upper == "NT AUTHORITY" ? system : domain;
}

void TNTFileSecurity::SetFileName(const std::string& path) {
  // The same path does nothing, so a caller must assign another path first to force a fresh read.
  if (path == file_name_) return;
  computer_name_ = platform::ComputerName();
  server_name_ = computer_name_;
  target_is_file_ = false;
  target_is_directory_ = false;

  // The root of the path's drive; a bare drive ("C:") stands for its root.
  std::string target = path;
  const std::string drive = platform::ExtractFileDrive(target);
  // "C:" becomes "C:\", so the target and the root are the same folder.
  if (target == drive) target += "\\";
  std::string root = drive + "\\";

  // Drive types without a case here go on to the volume check unchanged.
  switch (platform::GetDriveType(root)) {
    case platform::DRIVE_UNKNOWN:
      file_name_.clear();
      FireGet(kErrorUnknownDriveType, kAtGeneral);
      return;
    case platform::DRIVE_NO_ROOT_DIR:
      file_name_.clear();
      FireGet(kErrorNoRootDirectory, kAtGeneral);
      return;
    case platform::DRIVE_REMOTE:
      // Accounts of a network drive are those of its server: "\\server\share" names it.
      if (!drive.starts_with("\\\\")) {
        if (std::optional<platform::UniversalName> name = platform::GetUniversalName(target)) {
          const std::string& connection = name->connection;
          const size_t next = connection.find('\\', 2);
          const size_t length = connection.size() >= 5 ? connection.size() - 5 : 0;
          // For a connection "\\srv\share" (size 11), next is 5, giving min(3, 6) = 3 and the
          // server "srv".
          server_name_ = connection.substr(2, std::min(next - 2, length));
          root = name->universal;
        }
      }
      break;
  }

  uint32_t error = 0;
  std::optional<platform::VolumeInformation> volume = platform::GetVolumeInformation(root, error);
  if (!volume) {
    file_name_.clear();
    FireGet(error, kAtGeneral);
    return;
  }
  // Both flags can be false; then no item gets rights on read, and WriteSecurity adds no entries.
  target_is_file_ = platform::FileExists(target);
  target_is_directory_ = platform::FolderExists(target);
  if (volume->flags & platform::FS_PERSISTENT_ACLS) {
    file_name_ = target;
    ReadSecurity();
  } else {
    // The old items are dropped so no list stays attached to an empty file name.
    ClearItems();
    file_name_.clear();
    FireGet(kErrorVolumeWithoutAcls, kAtGeneral);
  }
}

void TNTFileSecurity::ReadSecurity() {
  if (file_name_.empty()) {
    FireGet(kErrorNoFileName, kAtGeneral);
    return;
  }
  ClearItems();
  std::vector<platform::Ace> acl;
  if (uint32_t error = platform::GetFileSecurity(file_name_, acl)) {
    FireGet(error, kAtGetFileSecurity);
    return;
  }
  if (acl.empty()) {
    FireGet(kErrorEmptyAcl, kAtAclInformation);
    return;
  }
  // Consecutive entries of one account build one item; the last allowed entry of a kind counts.
  std::optional<TSecurityListItem> item;
  for (const platform::Ace& ace : acl) {
    platform::Account account;
    // On a failed look-up the items appended so far remain, and the entries after this one are
    // absent.
    if (uint32_t error = platform::LookupAccountSid(server_name_, ace.sid, account)) {
      FireGet(error, kAtLookupSid);
      return;
    }
    if (!item || item->Account != account.name) {
      if (item) Append(std::move(*item));
      item = TSecurityListItem{};
      item->Domain = DomainShown(account.domain, server_name_);
      // A look-up kind outside 1 to 8 leaves NameUse at 0.
      if (account.name_use >= 1 && account.name_use <= 8) item->NameUse = account.name_use;
    }
    item->Account = account.name;
    // An entry that is not an allow entry still opens an item for its account, but that item gets
    // no rights from it.
    if (ace.type != platform::ACCESS_ALLOWED_ACE_TYPE) continue;
    if (target_is_file_) {
      item->FileRights = FileMaskToRights(ace.mask);
    } else if (target_is_directory_) {
      // A container-inherit entry describes the folder itself and is read with file masks; any
      // other allow entry is what files inherit and is read with generic masks.
      if (ace.flags & platform::CONTAINER_INHERIT_ACE) {
        item->DirectoryRights = FileMaskToRights(ace.mask);
      } else {
        item->FileRights = GenericMaskToRights(ace.mask);
      }
    }
  }
  // The ACL is not empty and every look-up succeeded, so the loop has made at least one item.
  Append(std::move(*item));
  FireGet(0, kAtGeneral);
}

int TNTFileSecurity::AddAccount(const std::string& system, const std::string& account) {
  platform::Account found;
  if (uint32_t error = platform::LookupAccountName(system, account, found))
    throw EFileSecurityError(platform::SystemMessage(error));
  TSecurityListItem item;
  item.Account = account;
  item.Domain = DomainShown(found.domain, system);
  if (found.name_use >= 1 && found.name_use <= 8) item.NameUse = found.name_use;
  Append(std::move(item));
  // Append puts the new item last, so its index is the size minus one.
  return static_cast<int>(items_.size()) - 1;
}

TSecurityListItem& TNTFileSecurity::Item(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    throw EFileSecurityError("Index [" + std::to_string(index) + "] is out of bounds.");
  return items_[static_cast<size_t>(index)];
}

void TNTFileSecurity::SetFileRights(int index, TSecurityRights rights) {
  Item(index).FileRights = rights;
}

void TNTFileSecurity::SetDirectoryRights(int index, TSecurityRights rights) {
  Item(index).DirectoryRights = rights;
}

void TNTFileSecurity::WriteSecurity() {
  // The entries an item yields: for a file one with its FileRights, for a folder one per
  // non-empty set.
  auto entries_of = [this](const TSecurityListItem& item) {
    if (target_is_file_) return item.FileRights.Empty() ? 0u : 1u;
    if (target_is_directory_)
      return (item.FileRights.Empty() ? 0u : 1u) + (item.DirectoryRights.Empty() ? 0u : 1u);
    return 0u;
  };

  // Each entry costs 8 bytes plus its SID. For example, two folder items with both sets and
  // 12-byte SIDs take the header plus 2 × 2 × 20 bytes.
  uint32_t size = platform::Acl::kHeaderSize;
  for (const TSecurityListItem& item : items_) {
    platform::Account account;
    // In this sizing pass a failed look-up raises an exception; in the building pass below the
    // same failure is reported through OnSetSecurity instead.
    if (uint32_t error = platform::LookupAccountName(server_name_, item.Account, account))
      throw EFileSecurityError(platform::SystemMessage(error));
    size += entries_of(item) * (8 + account.sid.Length());
  }

  platform::Acl acl;
  if (uint32_t error = acl.Initialize(size)) {
    FireSet(error, kAtInitializeAcl);
    return;
  }
  for (const TSecurityListItem& item : items_) {
    platform::Account account;
    if (uint32_t error = platform::LookupAccountName(server_name_, item.Account, account)) {
      FireSet(error, kAtLookupAccount);
      return;
    }
    // A failed add fires OnSetSecurity, and the caller returns at once, so a partly built ACL is
    // never written.
    auto add = [&](uint8_t flags, uint32_t mask) {
      uint32_t error = acl.AddAccessAllowedAce(flags, mask, account.sid);
      if (error) FireSet(error, kAtAddAce);
      return error == 0;
    };
    if (target_is_file_) {
      if (!item.FileRights.Empty() &&
          !add(platform::OBJECT_INHERIT_ACE, RightsToFileMask(item.FileRights)))
        return;
    } else if (target_is_directory_) {
      // What files in the folder inherit: an inherit-only entry, so it does not apply to the
      // folder itself, holding generic rights.
      if (!item.FileRights.Empty() &&
          !add(platform::OBJECT_INHERIT_ACE | platform::INHERIT_ONLY_ACE,
               RightsToGenericMask(item.FileRights)))
        return;
      if (!item.DirectoryRights.Empty() &&
          !add(platform::CONTAINER_INHERIT_ACE, RightsToFileMask(item.DirectoryRights)))
        return;
    }
  }
  // Reached only when every entry was added.
  if (uint32_t error = platform::SetFileSecurity(file_name_, acl.aces())) {
    FireSet(error, kAtSetFileSecurity);
    return;
  }
  FireSet(0, kAtGeneral);
}

}  // namespace launcher

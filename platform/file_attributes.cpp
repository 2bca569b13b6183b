#include "platform/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/paths.h"

namespace platform {
namespace {

constexpr DWORD kKeptInAttribute =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kAttributeValid = 1;  // valid-flag of the attributes field, versions 3 to 5

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void Write16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Write32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Write16(bytes, at, value & 0xFFFF);
  Write16(bytes, at + 2, value >> 16);
}

// Where the parts of a structured value lie; `info` is 0 for a value in the text form.
struct Layout {
  std::size_t text_end = 0;  // the text's NUL, or the end of the value
  std::uint16_t version = 0;
  std::uint16_t level = 0;
  std::size_t info = 0;  // the structure, on a 4-byte boundary
};

Layout LayoutOf(std::span<const std::uint8_t> value) {
  Layout layout;
  while (layout.text_end < value.size() && value[layout.text_end] != 0)
    ++layout.text_end;
  std::size_t header = (layout.text_end + 2) & ~static_cast<std::size_t>(1);
  if (layout.text_end == value.size() || header + 4 > value.size()) return layout;
  layout.version = static_cast<std::uint16_t>(value[header] | value[header + 1] << 8);
  layout.level = static_cast<std::uint16_t>(value[header + 2] | value[header + 3] << 8);
  layout.info = (header + 4 + 3) & ~static_cast<std::size_t>(3);
  return layout;
}

// Where the attributes field lies in a structured value: first in the structure of version 1,
// second in versions 2 to 5. Nothing for a value in the text form, an unknown version or a
// structure cut short.
std::optional<std::size_t> AttributeField(const Layout& layout, std::size_t value_size) {
  std::size_t field;
  if (layout.info == 0) return std::nullopt;
  if (layout.version == 1) {
    field = layout.info;
  } else if (layout.version >= 2 && layout.version <= 5) {
    field = layout.info + 4;
  } else {
    return std::nullopt;
  }
  if (field + 4 > value_size) return std::nullopt;
  return field;
}

std::optional<DWORD> ParseText(std::span<const std::uint8_t> text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return std::nullopt;
  }
  DWORD attributes = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    int c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0 || i >= 10) return std::nullopt;
    attributes = attributes << 4 | static_cast<DWORD>(digit);
  }
  return attributes;
}

// A file reached by its host path, or through an open handle when it has one: a handle spares
// the path's look-up and also reaches a file that has no name yet.
struct HostFile {
  const std::string& path;
  int handle = -1;

  int Stat(struct stat& info) const {
    return handle >= 0 ? fstat(handle, &info) : stat(path.c_str(), &info);
  }
  int ChangeMode(mode_t mode) const {
    return handle >= 0 ? fchmod(handle, mode) : chmod(path.c_str(), mode);
  }
  ssize_t GetAttribute(void* value, std::size_t size) const {
    return handle >= 0 ? fgetxattr(handle, kDosAttributeName, value, size)
                       : getxattr(path.c_str(), kDosAttributeName, value, size);
  }
  int SetAttribute(const void* value, std::size_t size) const {
    return handle >= 0 ? fsetxattr(handle, kDosAttributeName, value, size, 0)
                       : setxattr(path.c_str(), kDosAttributeName, value, size, 0);
  }
};

// The raw "user.DOSATTRIB" value of a file; empty when it has none.
std::vector<std::uint8_t> DosAttributeValue(const HostFile& file) {
  std::vector<std::uint8_t> value;
  for (;;) {
    ssize_t size = file.GetAttribute(nullptr, 0);
    if (size <= 0) return {};
    value.resize(static_cast<std::size_t>(size));
    ssize_t length = file.GetAttribute(value.data(), value.size());
    if (length >= 0) {
      value.resize(static_cast<std::size_t>(length));
      return value;
    }
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile, read again
  }
}

// Stores the hidden, system and archive bits of `attributes` (with read-only and folder as the
// file shows them, as Samba keeps them). A file without the attribute gets one only when a bit
// is set. File systems without user extended attributes lose the bits silently.
bool WriteDosAttribute(const HostFile& file, DWORD attributes, bool folder) {
  std::vector<std::uint8_t> old = DosAttributeValue(file);
  if (old.empty() && (attributes & kKeptInAttribute) == 0) return true;
  DWORD stored = attributes & (kKeptInAttribute | FILE_ATTRIBUTE_READONLY);
  if (folder) stored = (stored & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY;
  auto value = FormatDosAttribute(stored, old);
  if (file.SetAttribute(value.data(), value.size()) == 0) return true;
  if (errno == ENOTSUP || errno == EPERM) return true;
  return FailWithErrno(errno);
}

// The process's umask, read without changing it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned mask;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return static_cast<mode_t>(mask);
  }
  return 022;
}

bool Locate(const std::string& dos_path, std::string& host_path, struct stat& info) {
  auto found = HostPath(dos_path);
  if (!found) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  host_path = *found;
  return stat(host_path.c_str(), &info) == 0 || FailWithPathErrno(errno, host_path);
}

bool ChangeMode(const HostFile& file, const struct stat& info, mode_t mode) {
  if ((info.st_mode & 07777) == mode) return true;
  return file.ChangeMode(mode) == 0 || FailWithErrno(errno);
}

bool ApplyArchiveAttributesTo(const HostFile& file, DWORD external_attributes,
                              std::uint16_t version_made_by) {
  constexpr int kMadeOnUnix = 3;
  struct stat info;
  if (file.Stat(info) != 0) return FailWithPathErrno(errno, file.path);
  bool folder = S_ISDIR(info.st_mode);
  mode_t unix_mode = static_cast<mode_t>(external_attributes >> 16) & 0777;
  mode_t mode;
  if (version_made_by >> 8 == kMadeOnUnix && unix_mode != 0) {
    mode = unix_mode;
  } else {
    mode = external_attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
    if (folder) mode |= 0111;
    mode &= ~CurrentUmask() & ~static_cast<mode_t>(S_IWOTH);
  }
  if (!ChangeMode(file, info, mode)) return false;
  DWORD attributes = external_attributes & 0xFF;
  if (!(mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return WriteDosAttribute(file, attributes, folder);
}

}  // namespace

std::optional<DWORD> ParseDosAttribute(std::span<const std::uint8_t> value) {
  Layout layout = LayoutOf(value);
  if (layout.info == 0) return ParseText(value.first(layout.text_end));
  auto field = AttributeField(layout, value.size());
  if (!field || (layout.version >= 3 && !(Read32(value, layout.info) & kAttributeValid))) {
    return std::nullopt;
  }
  return Read32(value, *field);
}

std::vector<std::uint8_t> FormatDosAttribute(DWORD attributes, std::span<const std::uint8_t> old) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "0x%x", attributes);
  std::vector<std::uint8_t> value(text, text + length + 1);  // with its NUL
  Layout layout = LayoutOf(old);
  auto field = AttributeField(layout, old.size());
  if (!field) return value;
  // Same structure behind the new text: version and level, then the structure on a 4-byte
  // boundary, with the attributes field (and its valid-flag) set.
  value.resize(((value.size() + 1) & ~static_cast<std::size_t>(1)) + 4);
  Write16(value, value.size() - 4, layout.version);
  Write16(value, value.size() - 2, layout.level);
  value.resize((value.size() + 3) & ~static_cast<std::size_t>(3));
  std::size_t info = value.size();
  value.insert(value.end(), old.begin() + static_cast<std::ptrdiff_t>(layout.info), old.end());
  Write32(value, info + (*field - layout.info), attributes);
  if (layout.version >= 3) Write32(value, info, Read32(value, info) | kAttributeValid);
  return value;
}

DWORD GetFileAttributesA(const std::string& dos_path) {
  std::string host_path;
  struct stat info;
  if (!Locate(dos_path, host_path, info)) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes =
      ParseDosAttribute(DosAttributeValue(HostFile{host_path})).value_or(0) & kKeptInAttribute;
  if (S_ISDIR(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (!(info.st_mode & S_IWUSR)) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool SetFileAttributesA(const std::string& dos_path, DWORD attributes) {
  std::string host_path;
  struct stat info;
  if (!Locate(dos_path, host_path, info)) return false;
  bool folder = S_ISDIR(info.st_mode);
  if (!folder) {
    mode_t mode = info.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      mode &= ~static_cast<mode_t>(0222);
    } else if (!(mode & S_IWUSR)) {
      mode |= S_IWUSR;
    }
    if (!ChangeMode(HostFile{host_path}, info, mode)) return false;
  }
  return WriteDosAttribute(HostFile{host_path}, attributes, folder);
}

bool ApplyArchiveAttributes(const std::string& dos_path, DWORD external_attributes,
                            std::uint16_t version_made_by) {
  auto host_path = HostPath(dos_path);
  if (!host_path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return ApplyArchiveAttributesTo(HostFile{*host_path}, external_attributes, version_made_by);
}

bool ApplyArchiveAttributesToHandle(int handle, DWORD external_attributes,
                                    std::uint16_t version_made_by) {
  const std::string no_path;
  return ApplyArchiveAttributesTo(HostFile{no_path, handle}, external_attributes, version_made_by);
}

}  // namespace platform

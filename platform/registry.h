// The registry, read-only, from a small text file in the format of the registry editor's export
// files (REGEDIT4):
//
//   ; a comment
//   [HKEY_LOCAL_MACHINE\Software\Microsoft\.NETFramework]
//   "InstallRoot"="C:\\Windows\\Microsoft.NET\\Framework\\"
//   "Release"=dword:00000002
//   @="the key's default value"
//
// A key is a line in brackets naming a root key and a path; the values follow it, one a line: a
// quoted name (or @ for the default value), "=" and the data. String data is quoted, with "\\"
// and "\"" standing for a backslash and a quote; any other data (dword:, hex:, ...) is a value of
// another type. Keys and value names compare without regard to ASCII case. Lines that are none
// of these are ignored, so a damaged line costs only itself.
//
// The file is $YESARIA_REGISTRY, else $XDG_CONFIG_HOME/yesaria/registry.reg, else
// ~/.config/yesaria/registry.reg; a missing file is an empty registry. The programs only read
// it, except that registering a type library records it there (platform/type_library.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/exception.h"

namespace platform {

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// A registry value read as the wrong type: "Invalid data type for 'NAME'".
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// One value as the registry file gives it.
struct RegistryValue {
  std::string name;  // "" for the default value
  bool is_string = false;
  std::string data;  // the text of a string; the data as written for other types
};

// The class library's registry object, read-only.
class TRegistry {
 public:
  // The root key, HKEY_CURRENT_USER until set.
  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);

  // Opens `key` under the root key (a path starting with "\" counts from the root, any other
  // from the key now open) for reading; false when the file lists neither it nor a key below it.
  bool OpenKeyReadOnly(const std::string& key);

  // The string value `name` of the open key; "" when no key is open or it has no such value.
  // Throws ERegistryException when the value is of another type.
  std::string ReadString(const std::string& name) const;

  void CloseKey();

 private:
  HKEY root_ = HKEY_CURRENT_USER;
  std::string current_path_;  // the open key's path below the root, without leading "\"
  std::vector<RegistryValue> values_;
};

// The registry file in force.
std::string RegistryFile();

// Sets string values of `key` (a full key, "HKEY_CLASSES_ROOT\..."; value name "" is the
// default value) in the registry file, creating the key and the file as needed and keeping
// every other line. The file is replaced whole once written, under a lock that keeps two
// writers apart. False when the file cannot be written.
bool WriteRegistryStrings(const std::string& key,
                          const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace platform

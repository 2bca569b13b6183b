// Type libraries, as LoadTypeLib and RegisterTypeLib give them: a file is a type library when it
// starts with the signature of one of the two formats, "MSFT" (the newer one) or "SLTG" (the
// older one). Of a library in the newer format the header gives its identity (library GUID,
// version, locale), its name and its help file; the older format is recognised, not read.
// Registering records the library in the registry file (platform/registry.h), under
//
//   [HKEY_LOCAL_MACHINE\Software\Yesaria\TypeLibraries\FILE NAME]
//   "Path", "Format" ("MSFT" or "SLTG"), "LibId", "Version" ("1.0"), "Lcid", "Name", "HelpDir"
//
// (the fields the header does not give are empty). Every offset read from a file is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/last_error.h"

namespace platform {

inline constexpr HRESULT TYPE_E_REGISTRYACCESS = static_cast<HRESULT>(0x8002801C);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4A);

struct TypeLibrary {
  std::string format;  // "MSFT" or "SLTG"
  std::string lib_id;  // "{00020430-0000-0000-C000-000000000046}"
  unsigned major = 0;
  unsigned minor = 0;
  std::uint32_t lcid = 0;
  std::string name;
  std::string help_file;  // what GetDocumentation gives for the library itself
};

// The type library in `file`; nothing when it is none or its header is damaged.
std::optional<TypeLibrary> ReadTypeLibrary(std::span<const std::uint8_t> file);

// Loads the type library at `dos_path`; TYPE_E_CANTLOADLIBRARY when the file cannot be read or
// is no type library.
HRESULT LoadTypeLib(const std::string& dos_path, TypeLibrary& library);

// Records `library`, loaded from `dos_path`, with its help folder `help_dir`;
// TYPE_E_REGISTRYACCESS when the registry file cannot be written.
HRESULT RegisterTypeLib(const TypeLibrary& library, const std::string& dos_path,
                        const std::string& help_dir);

}  // namespace platform

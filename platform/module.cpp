/*
 * Maps the library services onto dlopen, dlsym and dlclose, turning each failure into the Win32
 * code the header names.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/paths.h"

namespace platform {

HMODULE LoadLibraryA(const std::string& dos_path) {
  auto host = HostPath(dos_path);
  struct stat info;
  // Checked before dlopen so that a missing file or a folder reports ERROR_MOD_NOT_FOUND rather
  // than the code every dlopen failure gets.
  if (!host || stat(host->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // RTLD_NOW resolves every symbol now, so missing dependencies fail here; RTLD_LOCAL keeps the
  // library's symbols out of global lookup.
  HMODULE module = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) SetLastError(ERROR_BAD_EXE_FORMAT);
  return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
  // A null module is not passed to dlsym, where null would search the global symbols instead of
  // failing.
  void* function = module != nullptr ? dlsym(module, name) : nullptr;
  if (function == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return function;
}

bool FreeLibrary(HMODULE module) {
  if (module == nullptr || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

}  // namespace platform

// Loading libraries and finding their functions, as LoadLibraryA, GetProcAddress and FreeLibrary
// give them: a library is a shared object of this system (dlopen), named by a DOS path. A
// component registers itself through its exported function DllRegisterServer.
#pragma once

#include <string>

#include "platform/last_error.h"

namespace platform {

using HMODULE = void*;

// The self-registration entry point of a component.
using DllRegisterServerFunction = HRESULT (*)();

// Loads the library at `dos_path` (its initialisers run now). Null, with the last error set,
// when it cannot: ERROR_MOD_NOT_FOUND (126) for a missing file, ERROR_BAD_EXE_FORMAT (193) for
// a file that is not a library of this system or whose dependencies are missing.
HMODULE LoadLibraryA(const std::string& dos_path);

// The address of the function `name` exported by `module`; null, with ERROR_PROC_NOT_FOUND
// (127), when it has none.
void* GetProcAddress(HMODULE module, const char* name);

bool FreeLibrary(HMODULE module);

}  // namespace platform

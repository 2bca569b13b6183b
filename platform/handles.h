// Handles of waitable kernel objects (semaphores, processes), closed with CloseHandle and waited
// on with WaitForSingleObject, as the Win32 services hand them out. A null handle is the 0 that a
// failed creation returns.
#pragma once

#include "platform/last_error.h"

namespace platform {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// One object behind a handle. Wait returns WAIT_OBJECT_0 once the object is signalled (and, for
// a semaphore, taken), WAIT_TIMEOUT when `milliseconds` passed first, or WAIT_FAILED with the
// last error set.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

using HANDLE = KernelObject*;

// Waits on `handle`; a null handle fails with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Frees the object behind `handle` (a semaphore held through it is released); a null handle
// fails with ERROR_INVALID_HANDLE.
bool CloseHandle(HANDLE handle);

}  // namespace platform

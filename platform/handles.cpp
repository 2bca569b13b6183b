/*
 * Null-checked entry points over KernelObject: a wait is forwarded to the object's virtual Wait,
 * and a close deletes it so its destructor releases it.
 */
#include "platform/handles.h"

namespace platform {

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return handle->Wait(milliseconds);
}

bool CloseHandle(HANDLE handle) {
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  delete handle;
  return true;
}

}  // namespace platform

// Named semaphores that serialise processes, with a count of 0 or 1, as CreateSemaphoreA,
// WaitForSingleObject and ReleaseSemaphore give them.
//
// The unit of the count is an exclusive flock on a lock file named after the semaphore in a
// per-user folder (SemaphoreFolder below). The kernel drops the lock when the process holding
// it ends in any way, so a holder that crashed never leaves the semaphore taken, just as on
// Windows the object dies with its last handle. A count of 0 means some handle holds the lock; a
// count of 1 means nobody does. Lock files stay in the folder: removing one could let two
// processes lock two different files of one name.
#pragma once

#include <string>

#include "platform/handles.h"

namespace platform {

// The host folder of the lock files: $XDG_RUNTIME_DIR/yesaria when XDG_RUNTIME_DIR is set, else
// /tmp/yesaria-locks-UID. It is made on first use; an existing one that is not a folder of this
// user closed to everyone else (mode 0700) is refused, never used or passed over.
std::string SemaphoreFolder();

// Opens the semaphore `name` (case-sensitive, any characters) with the maximum count 1. With
// `initial_count` 0 the new handle takes the unit when it is free, and the semaphore counts as
// created (last error ERROR_SUCCESS); when another handle already holds it, the handle is
// returned without the unit and the last error is ERROR_ALREADY_EXISTS. With `initial_count` 1
// nothing is taken. Returns a null handle on failure (bad counts or name: ERROR_INVALID_PARAMETER;
// lock folder unusable: its error, ERROR_ACCESS_DENIED when it is someone else's or open to
// others).
HANDLE CreateSemaphoreA(long initial_count, long maximum_count, const std::string& name);

// Gives the unit held through `semaphore` back (`release_count` must be 1). Fails with
// ERROR_TOO_MANY_POSTS when this handle does not hold it, that is when the count is already 1
// as far as this handle can tell; `previous_count` receives 0 on success.
bool ReleaseSemaphore(HANDLE semaphore, long release_count, long* previous_count = nullptr);

}  // namespace platform

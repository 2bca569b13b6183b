/*
 * Keeps a last-error code for each thread and maps errno values to Win32 codes. FailWithErrno and
 * FailWithPathErrno do both at once for services that report failure with false.
 */
#include "platform/last_error.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {
namespace {

// thread_local, so a thread reads only the failures of its own calls.
thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() {
  return last_error;
}

void SetLastError(DWORD code) {
  last_error = code;
}

DWORD ErrorFromErrno(int error_number) {
  // Several errno values share one code; any value not listed gives ERROR_GEN_FAILURE.
  switch (error_number) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ETXTBSY:
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EINVAL:
    case E2BIG:
      return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOEXEC:
    case ELIBBAD:
      return ERROR_BAD_EXE_FORMAT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

bool FailWithErrno(int error_number) {
  SetLastError(ErrorFromErrno(error_number));
  return false;
}

bool FailWithPathErrno(int error_number, const std::string& host_path) {
  // Only the two "does not exist" errors need the file-or-folder distinction; every other error
  // maps directly.
  if (error_number != ENOENT && error_number != ENOTDIR) return FailWithErrno(error_number);
  // Keeps everything up to and including the last slash: "/a/b/c" gives "/a/b/". A path without a
  // slash gives "" (npos + 1 is 0), whose stat fails, so the result is ERROR_PATH_NOT_FOUND.
  std::string folder = host_path.substr(0, host_path.find_last_of('/') + 1);
  struct stat info;
  bool folder_exists = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  SetLastError(folder_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  return false;
}

}  // namespace platform

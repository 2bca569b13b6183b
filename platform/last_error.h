// The Win32 error model over POSIX: a thread's last error, the error codes the programs test,
// and the mapping from errno to the code Windows gives for the same failure.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using DWORD = std::uint32_t;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
inline constexpr DWORD ERROR_POSSIBLE_DEADLOCK = 1131;

// COM result codes: negative on failure.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;

// The calling thread's last error, as the failing service left it.
DWORD GetLastError();
void SetLastError(DWORD code);

// The Win32 code for an errno value (ERROR_GEN_FAILURE for one without a counterpart).
DWORD ErrorFromErrno(int error_number);

// Sets the last error from `error_number` and returns false, for services that report failure
// with a false result.
bool FailWithErrno(int error_number);

// As FailWithErrno, for a failure on `host_path`: a missing file in an existing folder is
// ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND, as Windows tells them
// apart.
bool FailWithPathErrno(int error_number, const std::string& host_path);

}  // namespace platform

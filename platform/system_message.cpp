/*
 * Maps Win32 error codes to the system's message text through a fixed table searched in order; a
 * code not in the table yields an empty string. The table also holds two COM result codes of the
 * type-library layer, cast to 32 bits, so SystemMessage finds them with the same DWORD comparison.
 * The array's declared size has to equal the number of entries: a larger one would add entries
 * with code 0 and empty text, and a smaller one does not compile.
 */
#include "platform/system_message.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/security.h"
#include "platform/type_library.h"

namespace platform {
namespace {

// The text views refer to string literals, which live for the whole program, so the table holds no
// copies and no view can dangle.
struct Entry {
  DWORD code;
  std::string_view text;
};

// Every code this layer reports, with the system's text for it.
constexpr std::array<Entry, 28> kMessages = {{
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid application."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_POSSIBLE_DEADLOCK, "A potential deadlock condition has been detected."},
    {ERROR_NONE_MAPPED, "No mapping between account names and security IDs was done."},
    {ERROR_ALLOTTED_SPACE_EXCEEDED,
     "No more memory is available for security information updates."},
    // Result codes of type-library loading and registration (platform/type_library.h).
    {static_cast<DWORD>(TYPE_E_REGISTRYACCESS), "Error accessing the OLE registry."},
    {static_cast<DWORD>(TYPE_E_CANTLOADLIBRARY), "Error loading type library/DLL."},
}};

}  // namespace

std::string SystemMessage(DWORD code) {
  auto entry = std::find_if(kMessages.begin(), kMessages.end(),
                            [code](const Entry& e) { return e.code == code; });
  // Every entry's text is non-empty, so an empty result always means the code is unknown.
  return entry == kMessages.end() ? "" : std::string(entry->text);
}

}  // namespace platform

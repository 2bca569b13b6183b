// The system's message text for a Win32 error code, as FormatMessage gives it from the system
// table in the default language (without the line break Windows ends it with).
#pragma once

#include <string>

#include "platform/last_error.h"

namespace platform {

// The text for `code` (a COM result code of this layer is given as its 32 bits); empty for a
// code the table does not know, as FormatMessage fails then.
std::string SystemMessage(DWORD code);

}  // namespace platform

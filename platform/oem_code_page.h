// The OEM code page of DOS file names (code page 437) and its conversion to this platform's
// "ANSI" code page, UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `oem` read as code page 437, written as UTF-8. ASCII stays as it is; every other byte becomes
// the character that code page gives it.
std::string OemToAnsi(std::string_view oem);

}  // namespace platform

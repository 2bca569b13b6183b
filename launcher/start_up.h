// The text rules of the launcher's start-up: the semaphore's name, the arguments passed on to
// the viewer, the "USETEMP" word, and the working folder's form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The file name of the launcher's program file, as the host tells it: it needs no drive, so the
// title and the semaphore have their names even when the drive table is bad or holds no drive
// for the launcher.
std::string LauncherFileName();

// The name of the single-instance semaphore: the upper-cased file name of the launcher, at most
// 255 characters (Launch.exe gives LAUNCH.EXE).
std::string SemaphoreName(std::string_view file_name);

// The arguments joined, each preceded by one blank; empty without arguments.
std::string JoinParams(const std::vector<std::string>& arguments);

// Cuts the first "USETEMP" (in any case) out of `params`, those seven letters only (an
// argument /usetemp leaves a lone "/"); false when there is none.
bool RemoveUseTemp(std::string& params);

// A folder with a "\" at its end.
std::string IncludeTrailingBackslash(std::string folder);

}  // namespace launcher

// Whether a component in the working folder replaces the copy already in the system folder:
// by the major and minor numbers of their FileVersion texts, then by their last-write stamps.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// The FileVersion string of the file's version resource under StringFileInfo\040904E4 (US
// English, Windows-1252), or empty: other language blocks and files without a resource give
// nothing.
std::string GetFileVersionText(const std::string& path);

struct ComponentVersion {
  int major = 0;
  int minor = 0;
};

// The part before the first "." is the major number; when a second "." follows, the part
// between the two is the minor number. A text without "." stays 0.0, one with a single "."
// keeps minor 0 (1.2 counts as 1.0, 6.0.81.69 as 6.0). A part that is no number raises
// platform::EConvertError.
ComponentVersion ParseVersion(const std::string& text);

// A file's last-write time as a DOS stamp taken as a signed 32-bit number (local time, date in
// the upper half); -1 for a missing file.
int32_t FileStamp(const std::string& path);

// Replace when the working copy's version is higher (major, then minor), or equal with the
// system copy's stamp earlier; and, when either version text is empty, whenever the system
// copy's stamp is earlier. A system copy with a higher version is kept even when older. A text
// that does not convert counts as empty (version 0.0, the dates decide), so one odd component
// cannot stop every later run.
bool ShouldReplace(const std::string& work_version, const std::string& system_version,
                   int32_t work_stamp, int32_t system_stamp);

}  // namespace launcher

// The disc as an image to burn: an ISO 9660 file system with Rock Ridge and Joliet names,
// written by xorriso, and the autorun file at its root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tools {

inline constexpr const char* kDefaultVolumeLabel = "YESARIA";

// Why `label` cannot name an ISO 9660 volume (1 to 32 of the letters A to Z, the digits and
// "_"); nullopt when it can.
std::optional<std::string> VolumeLabelProblem(const std::string& label);

// Writes DISC/autorun, which starts the launcher `launcher_name` from the disc's root. Desktops
// that follow the freedesktop.org rules for media autostart find it at the root of an inserted
// disc and ask the user whether to run it.
void WriteAutorun(const std::filesystem::path& disc, const std::string& launcher_name);

// Writes the folder `disc` as the image `iso` with the volume label `label`, under a
// temporary name first, so a failure never leaves a partial image behind.
void WriteIsoImage(const std::filesystem::path& disc, const std::filesystem::path& iso,
                   const std::string& label);

}  // namespace tools

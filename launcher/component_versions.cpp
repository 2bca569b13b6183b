/*
 * Reads a component's version text from its version resource, splits it into major and minor
 * numbers, and decides from the versions and the files' DOS stamps whether the working copy
 * replaces the installed one.
 */
#include "launcher/component_versions.h"

#include <optional>

#include "launcher/class_library.h"
#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/version_resource.h"

namespace launcher {

std::string GetFileVersionText(const std::string& path) {
  std::optional<std::string> host = platform::HostPath(path);
  // A file that cannot be resolved or that carries no resource gives an empty text, which
  // ShouldReplace treats as no version.
  if (!host) return "";
  const std::vector<std::uint8_t> info = platform::ReadVersionResource(*host);
  if (info.empty()) return "";
  return platform::QueryVersionString(info, "\\StringFileInfo\\040904E4\\FileVersion").value_or("");
}

ComponentVersion ParseVersion(const std::string& text) {
  ComponentVersion version;
  const size_t first = text.find('.');
  if (first == std::string::npos) return version;
  version.major = StrToInt(text.substr(0, first));
  const size_t second = text.find('.', first + 1);
  if (second != std::string::npos)
    version.minor = StrToInt(text.substr(first + 1, second - first - 1));
  return version;
}

int32_t FileStamp(const std::string& path) {
  std::optional<uint32_t> stamp = platform::FileDosDateTime(path);
  // -1 stands for a missing stamp, so it compares below any non-negative stamp.
  return stamp ? static_cast<int32_t>(*stamp) : -1;
}

namespace {

// The version a text gives; nothing for an empty text or one that does not convert.
std::optional<ComponentVersion> Converted(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    return ParseVersion(text);
  } catch (const platform::EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

bool ShouldReplace(const std::string& work_version, const std::string& system_version,
                   int32_t work_stamp, int32_t system_stamp) {
  const std::optional<ComponentVersion> work_converted = Converted(work_version);
  const std::optional<ComponentVersion> system_converted = Converted(system_version);
  const bool older = system_stamp < work_stamp;
  // A side without a usable version lets the newer working stamp decide alone; otherwise that side
  // counts as ComponentVersion's initial value and the comparison goes on.
  if ((!work_converted || !system_converted) && older) return true;
  const ComponentVersion work = work_converted.value_or(ComponentVersion{});
  const ComponentVersion system = system_converted.value_or(ComponentVersion{});
  if (work.major != system.major) return work.major > system.major;
  if (work.minor != system.minor) return work.minor > system.minor;
  return older;
}

}  // namespace launcher

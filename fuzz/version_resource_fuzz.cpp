// Reads arbitrary bytes as a PE file and queries its version resource, as the launcher does with
// every component it installs.
#include <cstddef>
#include <cstdint>

#include "platform/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  auto resource = platform::ExtractVersionResource(bytes);
  platform::QueryVersionString(resource, "\\StringFileInfo\\040904E4\\FileVersion");
  // The resource reader on its own, with the bytes as a version resource.
  platform::QueryVersionString(bytes, "\\StringFileInfo\\040904E4\\FileVersion");
  return 0;
}

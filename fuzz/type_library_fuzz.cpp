// Reads arbitrary bytes as a type library, as registering a component does.
#include <cstddef>
#include <cstdint>

#include "platform/type_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ReadTypeLibrary({data, size});
  return 0;
}

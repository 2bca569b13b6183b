// Unreduce, all four factors, on arbitrary data (see decode_fuzz.h for the input format).
#include "fuzz/decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace archive;
  return fuzzing::FuzzDecoder(
      data, size,
      [](uint16_t method) { return method >= kReducedFactor1 && method <= kReducedFactor4; },
      [](uint8_t parameter) {
        return EntryInfo{.method = static_cast<uint16_t>(kReducedFactor1 + (parameter & 3))};
      });
}

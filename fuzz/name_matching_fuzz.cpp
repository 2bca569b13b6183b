// The reader's name matcher against the backtracking matcher whose rules it keeps: the input is
// a short pattern and a short text, mostly over the characters that matter to a pattern; any
// difference in the answer aborts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/name_matching.h"
#include "fuzz/name_matching_oracle.h"

namespace {

// Short enough that the backtracking matcher stays quick.
constexpr std::size_t kLongestPattern = 12;
constexpr std::size_t kLongestText = 24;

// A byte as a pattern or text character: below 0xC0 one of a few characters, above it itself.
char Character(uint8_t byte, const std::string& from) {
  return byte >= 0xC0 ? static_cast<char>(byte) : from[byte % from.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t pattern_size = std::min<std::size_t>(data[0] % (kLongestPattern + 1), size - 1);
  std::string pattern, text;
  for (std::size_t i = 1; i <= pattern_size; ++i)
    pattern += Character(data[i], "*?<>-!^ab.AZ09");
  for (std::size_t i = pattern_size + 1; i < size && text.size() < kLongestText; ++i)
    text += Character(data[i], "abAB.-!z9");
  if (archive::IsMatch(pattern, text) != archive::oracle::IsMatch(pattern, text)) std::abort();
  return 0;
}

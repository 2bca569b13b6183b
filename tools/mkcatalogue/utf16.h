// UTF-8 text as the UTF-16 code units that Jet stores and counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The UTF-16 form of `text`; nullopt when `text` is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace tools

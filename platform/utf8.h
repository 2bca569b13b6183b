// UTF-8 output for text that reaches the programs in other encodings (code page 437 names,
// UTF-16 resources and database columns).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends the code point `code` in UTF-8 (one to four bytes).
void AppendUtf8(std::string& text, char32_t code);

// UTF-16 text in UTF-8: a high surrogate followed by a low one makes one character; a
// surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace platform

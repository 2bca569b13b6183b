/*
 * Converts UTF-8 text to UTF-16 one sequence at a time. The lead byte gives the sequence's length
 * and first payload bits, and each following byte must be a continuation byte whose six low bits
 * are shifted in. Overlong forms, surrogate values and values past U+10FFFF are rejected, and code
 * points of U+10000 and above become surrogate pairs. Any invalid or truncated input makes the
 * whole result nullopt.
 */
#include "tools/mkcatalogue/utf16.h"

namespace tools {

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  // A sequence of n bytes yields at most n code units (four bytes give two), so this reservation
  // always suffices.
  units.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The length of the sequence and the payload bits of its lead byte.
    int length;
    char32_t code;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text fails here, before any continuation byte is read.
    if (i + length > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogate halves and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length. For example, C0 80 decodes to 0 with length 2, which is
    // below 0x80, so it is rejected as overlong.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return std::nullopt;
    }
    if (code >= 0x10000) {
      // Example: U+1F600 becomes 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF =
      // 0x200 gives 0xDE00.
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return units;
}

}  // namespace tools

// Splits RTF bytes into tokens. RTF is text made of three things: groups in braces, control
// words (a backslash, up to 32 letters, an optional signed number and a delimiter) and plain
// text. A control symbol is a backslash and one non-letter; "\'hh" is a byte given in hex, and
// "\binN" is followed by N raw bytes that may contain anything, braces included.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace viewer::richtext {

// The value of each byte as a hex digit, or -1: for "\'hh" and for the hex data of pictures.
inline constexpr std::array<int8_t, 256> kHexDigits = [] {
  std::array<int8_t, 256> digits{};
  digits.fill(-1);
  for (int c = '0'; c <= '9'; ++c)
    digits[c] = static_cast<int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c)
    digits[c] = static_cast<int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c)
    digits[c] = static_cast<int8_t>(c - 'A' + 10);
  return digits;
}();

struct RtfToken {
  enum class Kind {
    End,            // no input left
    GroupStart,     // {
    GroupEnd,       // }
    ControlWord,    // \name or \nameN: `name`, `parameter`, `hasParameter`
    ControlSymbol,  // \x for a non-letter x other than ' : `symbol`
    HexByte,        // \'hh: `byte`
    Text,           // a run of plain bytes without line ends: `text`
    Binary,         // the raw bytes after \binN: `text`
  };

  Kind kind = Kind::End;
  std::string_view name;
  std::string_view text;
  int32_t parameter = 0;
  bool hasParameter = false;
  char symbol = 0;
  uint8_t byte = 0;
};

class RtfTokenizer {
 public:
  explicit RtfTokenizer(std::string_view input) : input_(input) {}

  RtfToken Next();

 private:
  RtfToken ReadControl();
  RtfToken ReadText();
  RtfToken ReadBinary(int32_t length);

  std::string_view input_;
  size_t pos_ = 0;
};

}  // namespace viewer::richtext

#include "viewer/shell/richtext/rtf_tokenizer.h"

#include <algorithm>

namespace viewer::richtext {
namespace {

constexpr size_t kMaxNameLength = 32;
// Parameters are 16-bit in the format and 32-bit in practice; longer digit runs are clamped.
constexpr int64_t kMaxParameter = INT32_MAX;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

RtfToken MakeToken(RtfToken::Kind kind) {
  RtfToken token;
  token.kind = kind;
  return token;
}

RtfToken TextToken(RtfToken::Kind kind, std::string_view text) {
  RtfToken token = MakeToken(kind);
  token.text = text;
  return token;
}

RtfToken SymbolToken(char symbol) {
  RtfToken token = MakeToken(RtfToken::Kind::ControlSymbol);
  token.symbol = symbol;
  return token;
}

}  // namespace

RtfToken RtfTokenizer::Next() {
  while (pos_ < input_.size()) {
    const char c = input_[pos_];
    switch (c) {
      case '{':
        ++pos_;
        return MakeToken(RtfToken::Kind::GroupStart);
      case '}':
        ++pos_;
        return MakeToken(RtfToken::Kind::GroupEnd);
      case '\\':
        return ReadControl();
      case '\r':
      case '\n':
        // Writers wrap long lines anywhere, even inside words: bare line ends mean nothing.
        ++pos_;
        continue;
      default:
        return ReadText();
    }
  }
  return {};
}

RtfToken RtfTokenizer::ReadText() {
  const size_t start = pos_;
  while (pos_ < input_.size()) {
    const char c = input_[pos_];
    if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
    ++pos_;
  }
  return TextToken(RtfToken::Kind::Text, input_.substr(start, pos_ - start));
}

RtfToken RtfTokenizer::ReadControl() {
  ++pos_;  // the backslash
  if (pos_ >= input_.size()) return {};
  const char first = input_[pos_];

  if (!IsLetter(first)) {
    ++pos_;
    if (first == '\'') {
      // \'hh: two hex digits. A malformed escape stays a bare control symbol, which means
      // nothing, and what follows it is read as usual.
      auto digit = [&](size_t at) {
        return at < input_.size() ? kHexDigits[static_cast<uint8_t>(input_[at])] : -1;
      };
      const int high = digit(pos_);
      const int low = digit(pos_ + 1);
      if (high < 0 || low < 0) return SymbolToken(first);
      pos_ += 2;
      RtfToken token = MakeToken(RtfToken::Kind::HexByte);
      token.byte = static_cast<uint8_t>(high * 16 + low);
      return token;
    }
    // A backslash before a line end is a paragraph mark; a CR LF pair counts as one line end.
    if (first == '\r' && pos_ < input_.size() && input_[pos_] == '\n') ++pos_;
    return SymbolToken(first == '\r' ? '\n' : first);
  }

  const size_t nameStart = pos_;
  while (pos_ < input_.size() && IsLetter(input_[pos_]))
    ++pos_;
  const std::string_view name =
      input_.substr(nameStart, std::min(pos_ - nameStart, kMaxNameLength));

  RtfToken token = MakeToken(RtfToken::Kind::ControlWord);
  token.name = name;
  bool negative = false;
  if (pos_ + 1 < input_.size() && input_[pos_] == '-' && IsDigit(input_[pos_ + 1])) {
    negative = true;
    ++pos_;
  }
  if (pos_ < input_.size() && IsDigit(input_[pos_])) {
    int64_t value = 0;
    while (pos_ < input_.size() && IsDigit(input_[pos_])) {
      value = std::min(value * 10 + (input_[pos_] - '0'), kMaxParameter);
      ++pos_;
    }
    token.parameter = static_cast<int32_t>(negative ? -value : value);
    token.hasParameter = true;
  }
  // One space after a control word is its delimiter and belongs to it.
  if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;

  if (name == "bin") return ReadBinary(token.hasParameter ? token.parameter : 0);
  return token;
}

RtfToken RtfTokenizer::ReadBinary(int32_t length) {
  // A length past the end of the input (or a negative one) takes what is there.
  const size_t available = input_.size() - pos_;
  const size_t count = length > 0 ? std::min(static_cast<size_t>(length), available) : 0;
  const std::string_view bytes = input_.substr(pos_, count);
  pos_ += count;
  return TextToken(RtfToken::Kind::Binary, bytes);
}

}  // namespace viewer::richtext

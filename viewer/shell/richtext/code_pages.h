// The character sets of RTF text. Bytes written as "\'hh" or as plain 8-bit text are in the code
// page of the font in force (its \fcharset, else the document's \ansicpg), and may be one half of
// a Chinese, Japanese or Korean character. Symbol fonts (Symbol, Wingdings) map their bytes to
// pictures of characters; we turn those into the Unicode characters that look the same, since
// the fonts themselves are not on the host.
#pragma once

#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace viewer::richtext {

// An encoding of text bytes: a Windows code page number, or one of the symbol encodings below.
using Encoding = int;
inline constexpr Encoding kDefaultCodePage = 1252;
inline constexpr Encoding kLatin1 = 28591;          // a symbol font we have no table for
inline constexpr Encoding kSymbolEncoding = -1;     // the Symbol font
inline constexpr Encoding kWingdingsEncoding = -2;  // the Wingdings font

// The code page that an \fcharset value stands for, or 0 for "the document's code page" (the
// ANSI and default charsets, and values we do not know). The symbol charset (2) is decided by
// the font's name: see SymbolEncodingOfFont.
Encoding CodePageOfCharset(int charset);

// The encoding of a font of the symbol charset, by its name.
Encoding SymbolEncodingOfFont(const QString& fontName);

// The character that code `code` (0-255) shows in a symbol encoding.
char16_t SymbolCharacter(Encoding symbolEncoding, uint8_t code);

inline bool IsSymbolEncoding(Encoding encoding) {
  return encoding < 0;
}

// Turns bytes into text, one encoding at a time. Single-byte encodings go through a table of
// 256 characters built once per encoding; double-byte code pages go through Qt's decoder, so a
// lead byte and its trail byte become one character. Unknown code pages read as Windows-1252.
class TextDecoder {
 public:
  void Decode(Encoding encoding, std::string_view bytes, QString& out);

 private:
  struct Table {
    std::array<char16_t, 256> characters;
  };
  struct Converter {
    std::unique_ptr<Table> table;             // single-byte encodings
    std::unique_ptr<QStringDecoder> decoder;  // double-byte code pages
  };

  const Converter& ConverterFor(Encoding encoding);

  std::unordered_map<Encoding, Converter> converters_;
};

}  // namespace viewer::richtext

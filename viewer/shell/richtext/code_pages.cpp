/*
 * Turns the encodings named in RTF into byte decoders. CodePageOfCharset and SymbolEncodingOfFont
 * pick an Encoding from a font's charset or name. TextDecoder::ConverterFor then builds, once per
 * Encoding, either a Qt decoder (for double-byte pages whose codec Qt accepts) or a 256-entry
 * table, filled from the symbol tables for negative encodings and from one-byte Qt decodes
 * otherwise. Decode fetches that cached converter on every call and appends the characters to the
 * caller's string.
 */
#include "viewer/shell/richtext/code_pages.h"

#include <QByteArray>

namespace viewer::richtext {
namespace {

// The code pages whose bytes may pair a lead byte with a trail byte. ConverterFor tries a Qt
// decoder only for these, and never builds a byte table from their own codec.
bool IsDoubleByteCodePage(Encoding codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
         codePage == 1361;
}

// The name under which Qt (through ICU) knows a Windows code page.
QByteArray CodecName(Encoding codePage) {
  // Only pages whose Qt name fits neither pattern below need a case; 1361 has none and takes the
  // "cp" form.
  switch (codePage) {
    case 932:
      return "cp932";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "cp950";
    case 10000:
      return "macintosh";
    case 10006:
      return "x-mac-greek";
    case 10007:
      return "x-mac-cyrillic";
    case 10029:
      return "x-mac-ce";
    case 20866:
      return "KOI8-R";
    case 28591:
      return "ISO-8859-1";
    case 65001:
      return "UTF-8";
    default:
      break;
  }
  // Examples: 1251 gives "windows-1251" and 437 gives "cp437". A name Qt rejects shows up as an
  // invalid QStringDecoder in ConverterFor, which then falls back.
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
  if (codePage == 874) return "windows-874";
  return "cp" + QByteArray::number(codePage);
}

// The Symbol font's layout: Greek letters on the Latin keys, mathematical signs elsewhere.
// Codes not listed show the character of the same number.
char16_t SymbolFontCharacter(uint8_t code) {
  // kLow covers codes 0x20 to 0x7E and kHigh covers 0xA0 to 0xE5. Each is indexed by the code less
  // its range's first code, so 0x41 reads kLow[0x21] and 0xA5 reads kHigh[5].
  static constexpr char16_t kLow[0x7F - 0x20] = {
      u' ',      u'!',      u'\u2200', u'#',      u'\u2203', u'%',      u'&',      u'\u220B',
      u'(',      u')',      u'\u2217', u'+',      u',',      u'\u2212', u'.',      u'/',
      u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
      u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
      u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
      u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
      u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',
      u'\u039E', u'\u03A8', u'\u0396', u'[',      u'\u2234', u']',      u'\u22A5', u'_',
      u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
      u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
      u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',
      u'\u03BE', u'\u03C8', u'\u03B6', u'{',      u'|',      u'}',      u'\u223C'};
  static constexpr char16_t kHigh[0xE6 - 0xA0] = {
      u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',
      u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
      u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',
      u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
      u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',
      u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
      u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',
      u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
      u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211'};
  // Codes outside both ranges, apart from 0xF1 and 0xF2, come back as the character of the same
  // number, e.g. 0x10, 0x7F or 0xE6.
  if (code >= 0x20 && code < 0x7F) return kLow[code - 0x20];
  if (code >= 0xA0 && code < 0xE6) return kHigh[code - 0xA0];
  if (code == 0xF1) return u'\u232A';
  if (code == 0xF2) return u'\u222B';
  return code;
}

// The Wingdings characters that documents use as bullets, check marks and faces.
char16_t WingdingsCharacter(uint8_t code) {
  // Only the listed codes are mapped; any other code returns its own number as the character.
  switch (code) {
    case 0x4A:
      return u'\u263A';
    case 0x4C:
      return u'\u2639';
    case 0x6C:
      return u'\u25CF';
    case 0x6E:
      return u'\u25A0';
    case 0x6F:
      return u'\u25A1';
    case 0x71:
      return u'\u2751';
    case 0x75:
      return u'\u25C6';
    case 0x76:
      return u'\u2756';
    case 0x9F:
      return u'\u2022';
    case 0xA1:
      return u'\u25CB';
    case 0xA7:
      return u'\u25AA';
    case 0xA8:
      return u'\u25FB';
    case 0xD8:
      return u'\u27A2';
    case 0xE8:
      return u'\u2794';
    case 0xFB:
      return u'\u2717';
    case 0xFC:
      return u'\u2713';
    case 0xFD:
      return u'\u2612';
    case 0xFE:
      return u'\u2611';
    default:
      return code;
  }
}

}  // namespace

// Both 254 and 255 give 437. Every value without a case, including the symbol charset 2, gives 0.
Encoding CodePageOfCharset(int charset) {
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 437;
    default:
      return 0;
  }
}

// "Symbol" must match whole, ignoring case, while any name that begins with Wingdings, such as
// "Wingdings 2", takes the Wingdings table. Other symbol fonts read as ISO-8859-1, so each byte
// shows as the character of the same number.
Encoding SymbolEncodingOfFont(const QString& fontName) {
  if (fontName.compare(u"Symbol", Qt::CaseInsensitive) == 0) return kSymbolEncoding;
  if (fontName.startsWith(u"Wingdings", Qt::CaseInsensitive)) return kWingdingsEncoding;
  return kLatin1;
}

// Any negative encoding other than kWingdingsEncoding reads through the Symbol table.
char16_t SymbolCharacter(Encoding symbolEncoding, uint8_t code) {
  return symbolEncoding == kWingdingsEncoding ? WingdingsCharacter(code)
                                              : SymbolFontCharacter(code);
}

// The returned reference stays valid while the decoder lives, because std::unordered_map does not
// move its elements when it grows.
const TextDecoder::Converter& TextDecoder::ConverterFor(Encoding encoding) {
  auto found = converters_.find(encoding);
  if (found != converters_.end()) return found->second;

  Converter converter;
  if (IsDoubleByteCodePage(encoding)) {
    // Stateless: nothing carries over between Decode calls, so a lead byte and its trail byte join
    // only when they arrive in the same call.
    auto decoder = std::make_unique<QStringDecoder>(CodecName(encoding).constData(),
                                                    QStringDecoder::Flag::Stateless);
    if (decoder->isValid()) converter.decoder = std::move(decoder);
  }
  if (!converter.decoder) {
    converter.table = std::make_unique<Table>();
    if (IsSymbolEncoding(encoding)) {
      for (int b = 0; b < 256; ++b) {
        converter.table->characters[b] = SymbolCharacter(encoding, static_cast<uint8_t>(b));
      }
    } else {
      QStringDecoder single(CodecName(encoding).constData(), QStringDecoder::Flag::Stateless);
      // A double-byte page gets here only when its Qt decoder was invalid. It then reads as
      // kDefaultCodePage, as does a page whose name Qt does not know.
      if (!single.isValid() || IsDoubleByteCodePage(encoding)) {
        single = QStringDecoder(CodecName(kDefaultCodePage).constData(),
                                QStringDecoder::Flag::Stateless);
      }
      for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString decoded = single.decode(QByteArrayView(&byte, 1));
        // A byte that decodes to nothing, or to more than one UTF-16 unit, is stored as U+FFFD.
        converter.table->characters[b] = decoded.size() == 1 ? decoded[0].unicode() : u'\uFFFD';
      }
    }
  }
  return converters_.emplace(encoding, std::move(converter)).first->second;
}

void TextDecoder::Decode(Encoding encoding, std::string_view bytes, QString& out) {
  const Converter& converter = ConverterFor(encoding);
  if (converter.decoder) {
    out += converter.decoder->decode(QByteArrayView(bytes.data(), bytes.size()));
    return;
  }
  // On the table path each byte becomes exactly one character, so the string grows once by
  // bytes.size() and is written in place from its old end. For example, 3 bytes appended to a
  // 5-character string fill indexes 5 to 7.
  const qsizetype start = out.size();
  out.resize(start + static_cast<qsizetype>(bytes.size()));
  QChar* dest = out.data() + start;
  for (const char byte : bytes) {
    *dest++ = QChar(converter.table->characters[static_cast<uint8_t>(byte)]);
  }
}

}  // namespace viewer::richtext

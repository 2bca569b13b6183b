// The rich-text reader: every document of the RTF corpus against the text LibreOffice exports
// from it, and small hand-written documents for the rules the corpus shows poorly.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtEndian>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "tests/corpus.h"
#include "viewer/shell/richtext/rtf_reader.h"

namespace viewer::richtext {
namespace {

using namespace Qt::StringLiterals;

// The viewer's tests share one QApplication; this file makes it when run on its own.
void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "viewer_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
  EnsureApplication();
  auto document = std::make_unique<QTextDocument>();
  ReadRtf(rtf, *document);
  return document;
}

// The text of a document whose body is `body`.
QString TextOf(const QByteArray& body) {
  return DocumentText(*Read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + body + "}"));
}

QString CorpusFolder() {
  const char* corpus = std::getenv("YESARIA_CORPUS");
  return corpus ? QString::fromLocal8Bit(corpus) + u"/rtf"_s : QString();
}

QStringList CorpusFiles() {
  return QDir(CorpusFolder()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
}

std::unique_ptr<QTextDocument> ReadCorpusFile(const QString& name) {
  EnsureApplication();
  auto document = std::make_unique<QTextDocument>();
  ReadRtfFile(CorpusFolder() + u'/' + name, *document);
  return document;
}

struct Picture {
  QString name;
  QSizeF size;
};

std::vector<Picture> PicturesOf(const QTextDocument& document) {
  std::vector<Picture> pictures;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QTextImageFormat image = format.toImageFormat();
      pictures.push_back({image.name(), QSizeF(image.width(), image.height())});
    }
  }
  return pictures;
}

std::vector<QTextTable*> TablesIn(QTextFrame* frame) {
  std::vector<QTextTable*> tables;
  for (QTextFrame* child : frame->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
    for (QTextTable* inner : TablesIn(child))
      tables.push_back(inner);
  }
  return tables;
}

// Words of a text, without the list bullets that LibreOffice and we both write.
std::string Words(const QString& text) {
  static const QRegularExpression space(QStringLiteral("\\s+"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  QStringList words = text.split(space, Qt::SkipEmptyParts);
  words.removeIf([](const QString& word) { return word == u"•" || word == u"o"; });
  return words.join(u' ').toStdString();
}

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex());
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A packed 24-bit DIB: BITMAPINFOHEADER and bottom-up rows padded to four bytes.
QByteArray Dib(int width, int height, QColor colour) {
  const int stride = (width * 3 + 3) & ~3;
  QByteArray dib(40 + stride * height, '\0');
  char* d = dib.data();
  qToLittleEndian<uint32_t>(40, d);
  qToLittleEndian<int32_t>(width, d + 4);
  qToLittleEndian<int32_t>(height, d + 8);
  qToLittleEndian<uint16_t>(1, d + 12);
  qToLittleEndian<uint16_t>(24, d + 14);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* pixel = d + 40 + y * stride + x * 3;
      pixel[0] = static_cast<char>(colour.blue());
      pixel[1] = static_cast<char>(colour.green());
      pixel[2] = static_cast<char>(colour.red());
    }
  }
  return dib;
}

// A Windows metafile that draws `dib` with one DIBSTRETCHBLT record, as WordPad writes pasted
// bitmaps.
QByteArray MetafileWith(const QByteArray& dib) {
  QByteArray record(6 + 20, '\0');
  qToLittleEndian<uint32_t>(static_cast<uint32_t>((record.size() + dib.size()) / 2), record.data());
  qToLittleEndian<uint16_t>(0x0B41, record.data() + 4);
  record += dib;
  QByteArray header(18, '\0');
  qToLittleEndian<uint16_t>(1, header.data());
  qToLittleEndian<uint16_t>(9, header.data() + 2);
  qToLittleEndian<uint16_t>(0x300, header.data() + 4);
  QByteArray end(6, '\0');
  qToLittleEndian<uint32_t>(3, end.data());
  return header + record + end;
}

// A metafile of lines and shapes: a 100 x 50 window filled with a red rectangle.
QByteArray RedRectangleMetafile() {
  auto record = [](uint16_t function, std::initializer_list<int16_t> words) {
    QByteArray bytes(6 + 2 * static_cast<qsizetype>(words.size()), '\0');
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(bytes.size() / 2), bytes.data());
    qToLittleEndian<uint16_t>(function, bytes.data() + 4);
    qsizetype at = 6;
    for (const int16_t word : words) {
      qToLittleEndian<int16_t>(word, bytes.data() + at);
      at += 2;
    }
    return bytes;
  };
  QByteArray header(18, '\0');
  qToLittleEndian<uint16_t>(1, header.data());
  qToLittleEndian<uint16_t>(9, header.data() + 2);
  return header + record(0x020C, {50, 100})   // SETWINDOWEXT y, x
         + record(0x02FC, {0, 0x00FF, 0, 0})  // CREATEBRUSHINDIRECT solid, red
         + record(0x012D, {0})                // SELECTOBJECT 0
         + record(0x041B, {50, 100, 0, 0})    // RECTANGLE bottom, right, top, left
         + record(0x0000, {});
}

// ---- the corpus ----

TEST(RtfCorpus, TextAgreesWithLibreOfficeExport) {
  REQUIRE_CORPUS();
  // Where we differ from LibreOffice on purpose: it exports hidden text, and it writes the
  // Wingdings character of a SYMBOL field as the letter that selects it.
  const std::map<QString, std::map<QString, QString>> expected{
      {u"word2003_table_lists_footnote.rtf"_s, {{u"hidden"_s, QString()}}},
      {u"word97_objects_tables_lists.rtf"_s, {{u"(J)"_s, u"(☺)"_s}}},
  };
  const QStringList files = CorpusFiles();
  ASSERT_EQ(files.size(), 20) << "corpus not found in " << CorpusFolder().toStdString();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile reference(CorpusFolder() + u"/reference/"_s + name.chopped(4) + u".lo74.txt"_s);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    QString want = QString::fromUtf8(reference.readAll());
    if (const auto found = expected.find(name); found != expected.end()) {
      for (const auto& [theirs, ours] : found->second) {
        ASSERT_TRUE(want.contains(theirs));
        want.replace(theirs, ours);
      }
    }
    const auto document = ReadCorpusFile(name);
    EXPECT_EQ(Words(DocumentText(*document)), Words(want));
    // Laid out as in the presentation screen's box, nothing is lost and nothing crashes.
    document->setTextWidth(649);
    EXPECT_GT(document->documentLayout()->documentSize().height(), 0);
  }
}

TEST(RtfCorpus, ParagraphsAreLinesOfTheirOwn) {
  REQUIRE_CORPUS();
  const auto document = ReadCorpusFile(u"wordpad_xp_formatting.rtf"_s);
  EXPECT_EQ(DocumentText(*document),
            u"This is a simple five paragraph document.\n"
            "This is the second paragraph with a\nline break and it is centered.\n"
            "This is the third paragraph.\n"
            "This is the fourth paragraph and it is right aligned.\n"
            "And this paragraph is left aligned again.\n"_s);
  // The \line is a break inside the second paragraph, and \qc after it centres the paragraph.
  EXPECT_EQ(document->blockCount(), 5);
  EXPECT_EQ(document->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
  EXPECT_EQ(document->findBlockByNumber(3).blockFormat().alignment(), Qt::AlignRight);
}

TEST(RtfCorpus, PicturesAndTablesArePresent) {
  REQUIRE_CORPUS();
  struct Expectation {
    QString file;
    int pictures;
    int tables;  // nested ones included
  };
  const Expectation expectations[] = {
      {u"wordpad_xp_pictures_wmf.rtf"_s, 3, 0},  // bitmaps inside metafiles
      {u"minimal_pngblip_hex.rtf"_s, 1, 0},
      {u"minimal_pngblip_bin.rtf"_s, 1, 0},
      // Each picture is written as PNG and again as a metafile; one of the two is shown.
      {u"word2007_shppict_png_nonshppict_wmf.rtf"_s, 2, 0},
      // The JPEG stands in the page header, which the box does not show.
      {u"report_jpegblip_shppict.rtf"_s, 0, 0},
      // A shape whose picture is a metafile of lines and shapes; the same picture stands again
      // in the shape's text box and in the result for older readers, and is shown once.
      {u"word97_objects_tables_lists.rtf"_s, 1, 1},
      {u"word2003_table_lists_footnote.rtf"_s, 0, 1},
      {u"wordmac_table_upr_ud.rtf"_s, 0, 1},
      {u"libreoffice60_nested_tables.rtf"_s, 0, 2},
  };
  for (const Expectation& expectation : expectations) {
    SCOPED_TRACE(expectation.file.toStdString());
    const auto document = ReadCorpusFile(expectation.file);
    const std::vector<Picture> pictures = PicturesOf(*document);
    EXPECT_EQ(static_cast<int>(pictures.size()), expectation.pictures);
    for (const Picture& picture : pictures) {
      const QImage image =
          document->resource(QTextDocument::ImageResource, QUrl(picture.name)).value<QImage>();
      EXPECT_FALSE(image.isNull());
    }
    EXPECT_EQ(static_cast<int>(TablesIn(document->rootFrame()).size()), expectation.tables);
  }
}

TEST(RtfCorpus, PicturesTakeTheSizeTheDocumentGives) {
  REQUIRE_CORPUS();
  // \picwgoal2010\pichgoal930: twips, 15 to the pixel.
  for (const Picture& picture : PicturesOf(*ReadCorpusFile(u"wordpad_xp_pictures_wmf.rtf"_s))) {
    EXPECT_EQ(picture.size, QSizeF(134, 62));
  }
  // No goal and no scale: the picture's own pixels.
  const std::vector<Picture> pictures = PicturesOf(*ReadCorpusFile(u"minimal_pngblip_hex.rtf"_s));
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].size, QSizeF(32, 23));
}

TEST(RtfCorpus, TablesKeepTheirRowsAndCells) {
  REQUIRE_CORPUS();
  // Word 97: eight rows of five cells; the rows after the fourth reuse the fourth's definition.
  auto document = ReadCorpusFile(u"word97_objects_tables_lists.rtf"_s);
  std::vector<QTextTable*> tables = TablesIn(document->rootFrame());
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->rows(), 8);
  EXPECT_EQ(tables[0]->columns(), 5);
  EXPECT_EQ(tables[0]->cellAt(7, 4).firstCursorPosition().block().text(), u"Last items");

  // LibreOffice: a table nested in the first cell of a one-row table.
  document = ReadCorpusFile(u"libreoffice60_nested_tables.rtf"_s);
  tables = TablesIn(document->rootFrame());
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1]->parentFrame(), tables[0]);
  EXPECT_EQ(tables[1]->rows(), 6);
  EXPECT_EQ(tables[1]->cellAt(5, 0).firstCursorPosition().block().text(), u"Gesamt Calcium-Score");
}

// ---- hand-written documents ----

TEST(RtfReader, UnicodeFallbacksAreSkippedByCount) {
  struct Case {
    const char* body;
    const char16_t* text;
  };
  const Case cases[] = {
      {"\\u8364?x", u"€x"},                          // default \uc1
      {"\\uc1\\u8364\\'80x", u"€x"},                 // a hex escape is one character
      {"\\uc2\\u20013\\'d6\\'d0x", u"中x"},          // two hex escapes
      {"\\uc0\\u8364 x", u"€x"},                     // nothing to skip
      {"\\uc2\\u8364 abcd", u"€cd"},                 // plain characters
      {"\\uc1\\u8364\\tab x", u"€x"},                // a control word is one character
      {"\\uc1{\\uc3\\u8364 abc}\\u8364?d", u"€€d"},  // \uc ends with its group
      {"{\\uc2\\u8364 a}bc", u"€bc"},                // skipping stops at the group's end
      {"\\uc3\\u8364{x}yz", u"€xyz"},                // and at the start of a group
      {"\\u-10179?\\u-8704?", u"\U0001F600"},        // negative values, a surrogate pair
      {"\\uc1\\u8364\\bin3 {}\\x", u"€x"},           // \binN and its bytes are one character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(TextOf(c.body), QString::fromUtf16(c.text) + u'\n');
  }
}

TEST(RtfReader, BackslashBeforeLineEndEndsParagraph) {
  EXPECT_EQ(TextOf("one\\\ntwo\\\r\nthree\\\rfour"), u"one\ntwo\nthree\nfour\n"_s);
  // Bare line ends are no text, even inside words.
  EXPECT_EQ(TextOf("T\\'c9\r\nRMINOS\nde uso"), u"TÉRMINOSde uso\n"_s);
}

TEST(RtfReader, CodePagesComeFromFontsAndDocument) {
  struct Case {
    QByteArray rtf;
    const char16_t* text;
  };
  const Case cases[] = {
      {"{\\rtf1\\ansi\\ansicpg1252 \\'85\\'92\\'e9}", u"…’é"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'e1}", u"аб"},
      {"{\\rtf1\\mac \\'8e\\'87}", u"éá"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}\\f1 \\'f5\\'fb\\f0 "
       "\\'f5}",
       u"őűõ"},
      // GBK: a lead byte and its trail byte, even when the trail byte is a plain letter.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'b5@}", u"中礍"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82\\'a0}", u"あ"},
      // Symbol fonts become the characters they show.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 \\'b7\\'61\\u-3913 ?}", u"•α•"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Wingdings;}}\\f0 \\'a7\\'fc}", u"▪✓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.toStdString());
    EXPECT_EQ(DocumentText(*Read(c.rtf)), QString::fromUtf16(c.text) + u'\n');
  }
}

TEST(RtfReader, PictureIsDrawnOnceWhereTwoFormsAreGiven) {
  const QString png = Hex(Encoded(Filled(4, 3, Qt::red), "PNG"));
  const QString wmf = Hex(MetafileWith(Dib(5, 2, Qt::blue)));
  struct Case {
    QString body;
    QSize pictureSize;  // of the one picture shown
  };
  const Case cases[] = {
      {u"{\\*\\shppict{\\pict\\pngblip "_s + png + u"}}{\\nonshppict{\\pict\\wmetafile8 "_s + wmf +
           u"}}"_s,
       QSize(4, 3)},
      // A reader that shows \shppict but cannot decode its picture takes the other form.
      {u"{\\*\\shppict{\\pict\\emfblip 0102}}{\\nonshppict{\\pict\\wmetafile8 "_s + wmf + u"}}"_s,
       QSize(5, 2)},
      // A Word 97 shape: its own picture, not the picture in its text box, nor its result.
      {u"{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip "_s + png +
           u"}}}{\\shptxt {\\pict\\wmetafile8 "_s + wmf + u"}}}{\\shprslt {\\pict\\pngblip "_s +
           png + u"}}}"_s,
       QSize(4, 3)},
      // An embedded object shows its result picture, not its data.
      {u"{\\object\\objemb{\\*\\objdata 0102}{\\result {\\pict\\wmetafile8 "_s + wmf + u"}}}"_s,
       QSize(5, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.left(60).toStdString());
    const auto document = Read("{\\rtf1\\ansi a" + c.body.toLatin1() + "b}");
    const std::vector<Picture> pictures = PicturesOf(*document);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].size, QSizeF(c.pictureSize));
    EXPECT_EQ(DocumentText(*document), u"ab\n"_s);
  }
}

TEST(RtfReader, PictureKindsDecodeAndTakeTheirSize) {
  const QByteArray png = Encoded(Filled(20, 10, Qt::green), "PNG");
  const QByteArray jpeg = Encoded(Filled(16, 8, Qt::blue), "JPEG");
  struct Case {
    QByteArray pict;
    QSizeF size;
    QColor colour;
  };
  const Case cases[] = {
      {"\\pngblip " + png.toHex(), QSizeF(20, 10), Qt::green},
      {"\\jpegblip\\picscalex50\\picscaley200 " + jpeg.toHex(), QSizeF(8, 16), Qt::blue},
      {"\\dibitmap0\\picwgoal600\\pichgoal300 " + Dib(3, 3, Qt::red).toHex(), QSizeF(40, 20),
       Qt::red},
      {"\\wmetafile8\\picwgoal150\\pichgoal150\\picscalex200 " +
           MetafileWith(Dib(2, 2, Qt::yellow)).toHex(),
       QSizeF(20, 10), Qt::yellow},
      // No bitmap in the metafile: its shapes are drawn at the size shown.
      {"\\wmetafile8\\picw2646\\pich1323\\picwgoal1500\\pichgoal750 " +
           RedRectangleMetafile().toHex(),
       QSizeF(100, 50), Qt::red},
      // Raw bytes after \\binN may hold braces and backslashes.
      {"\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png, QSizeF(20, 10), Qt::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pict.left(40).toStdString());
    const auto document = Read("{\\rtf1{\\pict" + c.pict + "}}");
    const std::vector<Picture> pictures = PicturesOf(*document);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].size, c.size);
    const QImage image =
        document->resource(QTextDocument::ImageResource, QUrl(pictures[0].name)).value<QImage>();
    ASSERT_FALSE(image.isNull());
    const QColor pixel = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_LE(std::abs(pixel.red() - c.colour.red()) + std::abs(pixel.green() - c.colour.green()) +
                  std::abs(pixel.blue() - c.colour.blue()),
              30);
  }
}

TEST(RtfReader, CharacterFormattingReachesTheFragments) {
  const auto document = Read(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "plain {\\b bold} {\\i italic} {\\ul under} {\\uldb double} {\\strike struck} "
      "{\\cf1 red} {\\highlight2 marked} {\\f1\\fs36 big} {\\super up} {\\scaps small} "
      "{\\b\\i\\b0 notbold}\\plain after}");
  std::map<QString, QTextCharFormat> formats;
  for (auto it = document->begin().begin(); !it.atEnd(); ++it) {
    formats[it.fragment().text()] = it.fragment().charFormat();
  }
  const QTextCharFormat plain = formats[u"plain "_s];
  EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{u"Times New Roman"_s});
  EXPECT_FALSE(plain.hasProperty(QTextFormat::FontWeight));     // the box's own weight
  EXPECT_FALSE(plain.hasProperty(QTextFormat::FontPointSize));  // and size
  EXPECT_EQ(formats[u"bold"_s].fontWeight(), QFont::Bold);
  EXPECT_TRUE(formats[u"italic"_s].fontItalic());
  EXPECT_EQ(formats[u"under"_s].underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_EQ(formats[u"double"_s].underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_TRUE(formats[u"struck"_s].fontStrikeOut());
  EXPECT_EQ(formats[u"red"_s].foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(formats[u"marked"_s].background().color(), QColor(0, 0, 255));
  EXPECT_EQ(formats[u"big"_s].fontFamilies().toStringList(), QStringList{u"Arial"_s});
  EXPECT_EQ(formats[u"big"_s].fontPointSize(), 18);
  EXPECT_EQ(formats[u"up"_s].verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(formats[u"small"_s].fontCapitalization(), QFont::SmallCaps);
  EXPECT_EQ(formats[u"notbold"_s].fontWeight(), QFont::Normal);
  EXPECT_TRUE(formats[u"notbold"_s].fontItalic());
  // \plain gives RTF's defaults: 12 points, nothing bold.
  EXPECT_EQ(formats[u"after"_s].fontPointSize(), 12);
  EXPECT_EQ(formats[u"after"_s].fontWeight(), QFont::Normal);
}

TEST(RtfReader, ParagraphFormattingIsTheOneInForceAtTheMark) {
  const auto document = Read(
      "{\\rtf1\\ansi\\deftab360 "
      "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360\\slmult1\\tx2160\\tqr\\tx4320 a\\par "
      "\\pard b\\qj\\par "
      "\\pard\\sl-300 c\\page d\\par "
      "\\pard\\sl300\\slmult0 e}");
  ASSERT_EQ(document->blockCount(), 5);
  const QTextBlockFormat a = document->findBlockByNumber(0).blockFormat();
  EXPECT_EQ(a.leftMargin(), 48);
  EXPECT_EQ(a.rightMargin(), 24);
  EXPECT_EQ(a.textIndent(), -24);
  EXPECT_EQ(a.topMargin(), 8);
  EXPECT_EQ(a.bottomMargin(), 16);
  EXPECT_EQ(a.lineHeightType(), QTextBlockFormat::ProportionalHeight);
  EXPECT_EQ(a.lineHeight(), 150);
  // Tab stops count from where the first line starts (24 px): the hanging indent's own stop,
  // then 144 and 288 px from the left edge.
  const QList<QTextOption::Tab> tabs = a.tabPositions();
  ASSERT_EQ(tabs.size(), 3);
  EXPECT_EQ(tabs[0].position, 24);
  EXPECT_EQ(tabs[1].position, 120);
  EXPECT_EQ(tabs[2].position, 264);
  EXPECT_EQ(tabs[2].type, QTextOption::RightTab);
  EXPECT_EQ(document->defaultTextOption().tabStopDistance(), 24);

  EXPECT_EQ(document->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignJustify);
  const QTextBlockFormat c = document->findBlockByNumber(2).blockFormat();
  EXPECT_EQ(c.lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(c.lineHeight(), 20);
  EXPECT_EQ(document->findBlockByNumber(3).blockFormat().pageBreakPolicy(),
            QTextFormat::PageBreak_AlwaysBefore);
  EXPECT_EQ(document->findBlockByNumber(4).blockFormat().lineHeightType(),
            QTextBlockFormat::MinimumHeight);
  EXPECT_EQ(DocumentText(*document), u"a\nb\nc\nd\ne\n"_s);
}

TEST(RtfReader, ListsFieldsAndHiddenText) {
  struct Case {
    const char* body;
    const char* text;
  };
  const Case cases[] = {
      // The bullet is written out once in \pntext; {\*\pn} only describes it.
      {"{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item\\par", "·\titem"},
      {"{\\listtext 1.\\tab}\\ls1 item\\par", "1.\titem"},
      {"{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}", "shown"},
      {"{\\field{\\fldinst PAGE}{\\fldrslt 3}}", "3"},
      {"a{\\v hidden}b", "ab"},
      {"a{\\*\\unknown b}{\\stylesheet{c;}}{\\info{\\title d}}{\\header e}{\\footnote f}g", "ag"},
      {"note\\chftn{\\footnote\\chftn text}", "note1"},
      {"\\{braces\\} \\\\ \\~\\-\\_", "{braces} \\ \u00A0\u00AD\u2011"},
      {"\\ldblquote q\\rdblquote\\emdash\\endash\\bullet", "“q”—–•"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(TextOf(c.body), QString::fromUtf8(c.text) + u'\n');
  }
}

TEST(RtfReader, TablesTakeRowsCellsAndWidths) {
  const auto document = Read(
      "{\\rtf1\\ansi before\\par"
      "\\trowd\\trgaph108\\trleft0\\trbrdrt\\brdrs\\cellx1500\\cellx4500"
      "\\pard\\intbl a\\cell b\\par c\\cell\\row"
      "\\pard\\intbl d\\cell e\\cell\\row"  // the definition carries on
      "\\trowd\\cellx4500\\pard\\intbl f\\cell\\row"
      "\\pard after\\par}");
  const std::vector<QTextTable*> tables = TablesIn(document->rootFrame());
  ASSERT_EQ(tables.size(), 1u);
  QTextTable* table = tables[0];
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 2);
  EXPECT_EQ(table->cellAt(2, 0).columnSpan(), 2);  // one cell across both columns
  const QList<QTextLength> widths = table->format().columnWidthConstraints();
  ASSERT_EQ(widths.size(), 2);
  EXPECT_EQ(widths[0].rawValue(), 100);
  EXPECT_EQ(widths[1].rawValue(), 200);
  EXPECT_EQ(table->format().border(), 1);
  EXPECT_EQ(DocumentText(*document), u"before\na\nb\nc\nd\ne\nf\nafter\n"_s);
}

// A document of nothing but paragraph marks keeps every paragraph (its memory is measured in
// bench/rtf_bench.cpp).
TEST(RtfReader, ManyEmptyParagraphsAreKept) {
  QByteArray rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 20000; ++i)
    rtf += "\\par";
  rtf += " last}";
  const auto document = Read(rtf);
  EXPECT_EQ(document->blockCount(), 20001);
  EXPECT_EQ(document->lastBlock().text(), u"last"_s);
}

TEST(RtfReader, DamagedInputGivesWhatCameBefore) {
  const QByteArray deep(100000, '{');
  struct Case {
    QByteArray rtf;
    const char* text;
  };
  const Case cases[] = {
      {"{\\rtf1 kept" + deep, "kept"},
      {"{\\rtf1 kept{\\pict\\pngblip\\bin2000000000 abc}}", "kept"},
      {"{\\rtf1 kept{\\pict\\wmetafile8 0100090000000000}}", "kept"},
      {"{\\rtf1 kept\\'", "kept"},
      {"{\\rtf1 kept\\'4", "kept"},
      {"{\\rtf1 kept\\'zz}", "keptzz"},
      {"{\\rtf1 kept\\u99999999999999999999 }", "kept"},
      {"{\\rtf1 kept\\fs-5\\li-999999999\\sl99999999 x\\par}", "keptx"},
      {"{\\rtf1 kept}}}}more", "kept"},
      {"{\\rtf1 kept\\intbl\\itap999 x\\nestcell\\nestrow\\cell\\row}", "keptx"},
      {"{\\rtf1 " + QByteArray(5000, 'a').replace("a", "\\cell") + "\\row}", ""},
      {"{\\rtf1 \\trowd" + QByteArray(3000, 'a').replace("a", "\\cellx-5") + " x\\cell\\row}", "x"},
      {"{\\rtf1 kept" + QByteArray(300, '{') + " deeper" + QByteArray(300, '}') + " after}",
       "kept deeper after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.left(60).toStdString());
    const auto document = Read(c.rtf);
    // Tables open with the empty blocks Qt puts before them.
    EXPECT_TRUE(DocumentText(*document).trimmed().startsWith(QString::fromUtf8(c.text)));
    document->setTextWidth(649);
    document->documentLayout()->documentSize();
  }
  // Thousands of cells in a row end up in a table of bounded width.
  const auto document = Read(cases[10].rtf);
  const std::vector<QTextTable*> tables = TablesIn(document->rootFrame());
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_LE(tables[0]->columns(), 257);
}

TEST(RtfReader, TextThatIsNotRtfIsShownAsText) {
  EXPECT_EQ(DocumentText(*Read("plain\r\ntext")), u"plain\ntext\n"_s);
  EXPECT_EQ(DocumentText(*Read("caf\xe9")), u"café\n"_s);  // not UTF-8: Windows-1252
  EXPECT_EQ(DocumentText(*Read("")), u"\n"_s);
}

TEST(RtfReader, FilesThatCannotBeReadThrow) {
  EnsureApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QTextDocument document;
  document.setPlainText(u"before"_s);
  const QString missing = folder.filePath(u"missing.rtf"_s);
  try {
    ReadRtfFile(missing, document);
    FAIL() << "no exception";
  } catch (const RtfFileError& error) {
    EXPECT_NE(std::string(error.what()).find(missing.toStdString()), std::string::npos);
  }
  EXPECT_THROW(ReadRtfFile(folder.path(), document), RtfFileError);
  EXPECT_EQ(document.toPlainText(), u"before"_s);

  QFile file(folder.filePath(u"doc.rtf"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1\\ansi hello\\par}");
  file.close();
  ReadRtfFile(file.fileName(), document);
  EXPECT_EQ(DocumentText(document), u"hello\n"_s);
}

}  // namespace
}  // namespace viewer::richtext

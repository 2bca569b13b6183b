/*
 * Fills a QTextDocument from raw file bytes. Bytes that start with "{\rtf" (after whitespace) go
 * through ParseRtf and WriteDocument. Anything else becomes plain text, decoded as UTF-8 or, if
 * that fails, in the default code page. ReadRtfFile checks the file and throws RtfFileError before
 * touching the document. DocumentText flattens a document back into newline-ended lines.
 */
#include "viewer/shell/richtext/rtf_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include "viewer/shell/richtext/code_pages.h"
#include "viewer/shell/richtext/rtf_parser.h"

namespace viewer::richtext {
namespace {

// Larger files are no documents for a box on a screen.
constexpr qint64 kMaxFileSize = qint64{256} << 20;

QString PlainTextOf(QByteArrayView bytes) {
  // Stateless decoding of the whole buffer in one call makes any invalid sequence show up in
  // hasError.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    text.clear();
    TextDecoder decoder;
    decoder.Decode(kDefaultCodePage, std::string_view(bytes.data(), bytes.size()), text);
  }
  // Dropping CR turns CR LF into LF; a lone CR simply disappears.
  text.remove(u'\r');
  return text;
}

bool IsRtf(QByteArrayView bytes) {
  qsizetype at = 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
    ++at;
  }
  return bytes.sliced(at).startsWith("{\\rtf");
}

}  // namespace

void ReadRtf(QByteArrayView rtf, QTextDocument& document) {
  // Undo is off while loading, so the load is not an undoable step; afterwards the old setting
  // returns and the document is marked unmodified.
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  document.clear();
  if (!IsRtf(rtf)) {
    document.setPlainText(PlainTextOf(rtf));
  } else {
    const ParsedDocument parsed = ParseRtf(std::string_view(rtf.data(), rtf.size()));
    QTextOption option = document.defaultTextOption();
    // The RTF default tab, 720 twips unless \deftab says otherwise, becomes a pixel distance.
    option.setTabStopDistance(parsed.defaultTabTwips / kTwipsPerPixel);
    document.setDefaultTextOption(option);
    WriteDocument(parsed.blocks, document);
  }
  document.setUndoRedoEnabled(undo);
  document.setModified(false);
}

void ReadRtfFile(const QString& path, QTextDocument& document) {
  QFile file(path);
  const QFileInfo info(path);
  if (info.isDir()) {
    throw RtfFileError("Cannot read the document \"" + path.toStdString() + "\": it is a folder");
  }
  if (!file.open(QIODevice::ReadOnly)) {
    throw RtfFileError("Cannot read the document \"" + path.toStdString() +
                       "\": " + file.errorString().toStdString());
  }
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (file.size() > kMaxFileSize) {
    throw RtfFileError("Cannot read the document \"" + path.toStdString() +
                       "\": it is larger than 256 MiB");
  }
  const QByteArray bytes = file.readAll();
  // A read error after readAll throws instead of showing a partial document.
  if (file.error() != QFileDevice::NoError) {
    throw RtfFileError("Cannot read the document \"" + path.toStdString() +
                       "\": " + file.errorString().toStdString());
  }
  ReadRtf(bytes, document);
}

QString DocumentText(const QTextDocument& document) {
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QString line = block.text();
    // Pictures sit in the text as object replacement characters and are dropped.
    line.remove(QChar::ObjectReplacementCharacter);
    line.replace(QChar::LineSeparator, u'\n');
    text += line;
    text += u'\n';
  }
  return text;
}

}  // namespace viewer::richtext

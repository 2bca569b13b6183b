// Reading RTF documents into a QTextDocument: the content of the viewer's rich-text box. Qt reads
// no RTF of its own, so the box calls these functions and shows the document they build.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "platform/exception.h"

class QTextDocument;

namespace viewer::richtext {

// A document file that could not be read; the message names the file and the reason.
class RtfFileError : public platform::Exception {
 public:
  using Exception::Exception;
};

// Replaces the content of `document` with the document held in `rtf`. Never fails: damaged or
// truncated input gives what could be read before the damage, and bytes that are not RTF at all
// (no "{\rtf" at the start) are shown as plain text. Character properties that the document
// leaves unset (no font, size, bold, ...) fall back to `document.defaultFont()`, so the box's
// default font shows through; set it before or after reading. The document's default tab
// distance is set from the RTF default tab width.
void ReadRtf(QByteArrayView rtf, QTextDocument& document);

// Reads the file at the host path `path` into `document` as ReadRtf does. Throws RtfFileError
// when the file cannot be read (missing, unreadable, a folder, too large); `document` is then
// left as it was.
void ReadRtfFile(const QString& path, QTextDocument& document);

// The text of `document` as the rich-text box holds it: every paragraph, including each
// paragraph of a table cell, on a line of its own (each line ended by "\n"), line breaks inside
// a paragraph as "\n", pictures left out.
QString DocumentText(const QTextDocument& document);

}  // namespace viewer::richtext

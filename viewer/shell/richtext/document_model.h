// The document as the reader collects it before handing it to Qt: paragraphs of formatted text
// and pictures, and tables whose cells hold paragraphs and further tables. RTF gives a table
// row's cell widths only when the row ends (and sometimes only once for many rows), so rows are
// collected whole and the QTextDocument is written at the end.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <memory>
#include <vector>

#include "viewer/shell/richtext/rtf_formats.h"

class QTextDocument;

namespace viewer::richtext {

// A run of text in one format, or one picture (when `image` is not null).
struct Fragment {
  QTextCharFormat format;
  QString text;
  QImage image;
  QSizeF imageSize;  // pixels
};

struct Paragraph {
  QTextBlockFormat format;
  QTextCharFormat markFormat;  // the format of the paragraph mark: the height of an empty line
  std::vector<Fragment> fragments;
};

struct Table;

// A paragraph, or a table when `table` is set.
struct Block {
  Paragraph paragraph;
  std::unique_ptr<Table> table;
};

struct Cell {
  std::vector<Block> blocks;
};

struct Row {
  std::vector<Cell> cells;
  RowDefinition definition;
};

struct Table {
  std::vector<Row> rows;
};

// Collects the document as the reader meets its parts: text and pictures go into the paragraph
// being read; the ends of paragraphs, cells and rows say where it goes. Depth is the table
// nesting of the part that ends: 0 for the body, 1 for a table, 2 for a table in a cell, ...
class DocumentAssembler {
 public:
  void AppendText(const QString& text, const QTextCharFormat& format);
  void AppendPicture(const QImage& image, QSizeF size, const QTextCharFormat& format);
  void EndParagraph(const QTextBlockFormat& format, const QTextCharFormat& markFormat, int depth);
  void EndCell(const QTextBlockFormat& format, const QTextCharFormat& markFormat, int depth);
  void EndRow(const RowDefinition& definition, int depth);
  bool ParagraphIsEmpty() const { return pending_.fragments.empty(); }

  // Ends what is still open and gives the document's blocks.
  std::vector<Block> Finish(const QTextBlockFormat& format, const QTextCharFormat& markFormat);

 private:
  // One table being read at one depth: its finished rows, the row and cell being read.
  struct OpenTable {
    Table table;
    Row row;
    Cell cell;
  };

  std::vector<Block>& ContainerAt(int depth);
  void OpenTablesTo(int depth);
  void CloseTablesDeeperThan(int depth);
  void FinishRow(OpenTable& open, const RowDefinition& definition);
  Paragraph TakePending(const QTextBlockFormat& format, const QTextCharFormat& markFormat);

  std::vector<Block> body_;
  std::vector<OpenTable> open_;  // open_[d - 1] is the table at depth d
  Paragraph pending_;
};

// Writes `blocks` into the empty `document`; pictures become resources of the document.
void WriteDocument(const std::vector<Block>& blocks, QTextDocument& document);

}  // namespace viewer::richtext

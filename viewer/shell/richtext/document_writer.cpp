// Writes the collected document into a QTextDocument through a cursor.

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

#include "viewer/shell/richtext/document_model.h"

namespace viewer::richtext {
namespace {

// A grid finer than this (Word allows 63 cells a row) is read as one column per cell.
constexpr size_t kMaxColumns = 64;
constexpr int kDefaultCellTwips = 1440;

// The left and right edges of each cell of a row, in twips, from its definition. Cells beyond
// the definition are an inch wide; edges that go backwards are pushed forwards, so every cell
// has a width.
std::vector<int> CellEdges(const Row& row) {
  const RowDefinition& definition = row.definition;
  std::vector<int> edges{definition.left};
  for (size_t i = 0; i < row.cells.size(); ++i) {
    int right = i < definition.cellRights.size() ? definition.cellRights[i]
                                                 : edges.back() + kDefaultCellTwips;
    right = std::max(right, edges.back() + static_cast<int>(kTwipsPerPixel));
    edges.push_back(right);
  }
  return edges;
}

class Writer {
 public:
  explicit Writer(QTextDocument& document) : document_(document), cursor_(&document) {}

  void WriteBlocks(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
      if (block.table) {
        WriteTable(*block.table);
      } else {
        WriteParagraph(block.paragraph);
      }
    }
  }

 private:
  void WriteParagraph(const Paragraph& paragraph) {
    // A fresh block is the document's first one, or the one that follows a table or begins
    // a cell; every other paragraph opens a block of its own.
    if (freshBlock_) {
      cursor_.setBlockFormat(paragraph.format);
      // Merged, not set: the first block of a cell carries the cell's own format (its span
      // and padding) in its character format.
      cursor_.mergeBlockCharFormat(paragraph.markFormat);
      freshBlock_ = false;
    } else {
      cursor_.insertBlock(paragraph.format, paragraph.markFormat);
    }
    for (const Fragment& fragment : paragraph.fragments) {
      if (fragment.image.isNull()) {
        cursor_.insertText(fragment.text, fragment.format);
        continue;
      }
      const QUrl name(QStringLiteral("rtf-picture:%1").arg(++pictures_));
      document_.addResource(QTextDocument::ImageResource, name, fragment.image);
      QTextImageFormat format;
      format.merge(fragment.format);
      format.setName(name.toString());
      format.setWidth(fragment.imageSize.width());
      format.setHeight(fragment.imageSize.height());
      cursor_.insertImage(format);
    }
  }

  void WriteTable(const Table& table) {
    // The columns are the distinct cell edges of all rows, so rows with different cells keep
    // their own widths: each cell spans the columns between its edges.
    std::vector<std::vector<int>> rowEdges;
    std::vector<int> grid;
    size_t mostCells = 0;
    for (const Row& row : table.rows) {
      rowEdges.push_back(CellEdges(row));
      grid.insert(grid.end(), rowEdges.back().begin(), rowEdges.back().end());
      mostCells = std::max(mostCells, row.cells.size());
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    const bool useGrid = grid.size() - 1 <= kMaxColumns;
    const int columns = static_cast<int>(useGrid ? grid.size() - 1 : mostCells);

    const RowDefinition& first = table.rows.front().definition;
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setBorderCollapse(true);
    format.setBorder(first.borders ? 1 : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(Qt::black);
    format.setAlignment(first.alignment);
    format.setLeftMargin(std::max(0, first.left + first.gap) / kTwipsPerPixel);
    if (useGrid) {
      QList<QTextLength> widths;
      for (size_t i = 0; i + 1 < grid.size(); ++i) {
        widths.append(
            QTextLength(QTextLength::FixedLength, (grid[i + 1] - grid[i]) / kTwipsPerPixel));
      }
      format.setColumnWidthConstraints(widths);
    }

    QTextTable* qtable =
        cursor_.insertTable(static_cast<int>(table.rows.size()), std::max(columns, 1), format);

    for (size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      const std::vector<int>& edges = rowEdges[r];
      QTextTableCellFormat cellFormat;
      const double padding = row.definition.gap / kTwipsPerPixel;
      cellFormat.setLeftPadding(padding);
      cellFormat.setRightPadding(padding);
      for (size_t c = 0; c < row.cells.size() && static_cast<int>(c) < columns; ++c) {
        int column = static_cast<int>(c);
        int span = 1;
        if (useGrid) {
          column =
              static_cast<int>(std::lower_bound(grid.begin(), grid.end(), edges[c]) - grid.begin());
          const int end = static_cast<int>(
              std::lower_bound(grid.begin(), grid.end(), edges[c + 1]) - grid.begin());
          span = std::max(end - column, 1);
          if (span > 1) qtable->mergeCells(static_cast<int>(r), column, 1, span);
        }
        QTextTableCell cell = qtable->cellAt(static_cast<int>(r), column);
        cell.setFormat(cellFormat);
        WriteCell(cell, row.cells[c]);
      }
    }

    cursor_ = qtable->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    freshBlock_ = true;
  }

  void WriteCell(const QTextTableCell& cell, const Cell& content) {
    QTextCursor outer = cursor_;
    const bool outerFresh = freshBlock_;
    cursor_ = cell.firstCursorPosition();
    freshBlock_ = true;
    WriteBlocks(content.blocks);
    cursor_ = outer;
    freshBlock_ = outerFresh;
  }

  QTextDocument& document_;
  QTextCursor cursor_;
  bool freshBlock_ = true;
  int pictures_ = 0;
};

}  // namespace

void WriteDocument(const std::vector<Block>& blocks, QTextDocument& document) {
  // One edit for the whole document: outside an edit, every inserted block would be laid out
  // at once to place the cursor (a few hundred bytes each, and the time to shape them).
  QTextCursor edit(&document);
  edit.beginEditBlock();
  Writer writer(document);
  writer.WriteBlocks(blocks);
  edit.endEditBlock();
}

}  // namespace viewer::richtext

/*
 * Builds the block tree as the reader reports text, pictures and the ends of paragraphs, cells and
 * rows. Text collects in pending_ until its paragraph ends, and the paragraph then goes to the
 * container at its depth: the body, or the current cell of open_[depth - 1]. Tables open on demand
 * when a deeper part ends. When a shallower part ends they close innermost first, and each becomes
 * a block of its parent's container.
 */
#include "viewer/shell/richtext/document_model.h"

#include <algorithm>
#include <iterator>

namespace viewer::richtext {

void DocumentAssembler::AppendText(const QString& text, const QTextCharFormat& format) {
  if (text.isEmpty()) return;
  auto& fragments = pending_.fragments;
  // Text joins the last fragment only when that fragment is text, not a picture, in an equal
  // format. A picture always starts a fragment of its own.
  if (!fragments.empty() && fragments.back().image.isNull() && fragments.back().format == format) {
    fragments.back().text += text;
  } else {
    Fragment fragment;
    fragment.format = format;
    fragment.text = text;
    fragments.push_back(std::move(fragment));
  }
}

void DocumentAssembler::AppendPicture(const QImage& image, QSizeF size,
                                      const QTextCharFormat& format) {
  Fragment fragment;
  fragment.format = format;
  fragment.image = image;
  fragment.imageSize = size;
  pending_.fragments.push_back(std::move(fragment));
}

Paragraph DocumentAssembler::TakePending(const QTextBlockFormat& format,
                                         const QTextCharFormat& markFormat) {
  Paragraph paragraph = std::move(pending_);
  paragraph.format = format;
  paragraph.markFormat = markFormat;
  // The reset lets the next paragraph start with no fragments and default formats.
  pending_ = Paragraph{};
  return paragraph;
}

std::vector<Block>& DocumentAssembler::ContainerAt(int depth) {
  // Needs open_.size() >= depth, which callers ensure with OpenTablesTo.
  return depth == 0 ? body_ : open_[depth - 1].cell.blocks;
}

void DocumentAssembler::OpenTablesTo(int depth) {
  while (static_cast<int>(open_.size()) < depth)
    open_.emplace_back();
}

void DocumentAssembler::FinishRow(OpenTable& open, const RowDefinition& definition) {
  if (!open.cell.blocks.empty()) {
    // Paragraphs after the last cell mark: a cell the writer did not close.
    open.row.cells.push_back(std::move(open.cell));
    open.cell = Cell{};
  }
  if (open.row.cells.empty()) return;
  open.row.definition = definition;
  open.table.rows.push_back(std::move(open.row));
  open.row = Row{};
}

void DocumentAssembler::CloseTablesDeeperThan(int depth) {
  while (static_cast<int>(open_.size()) > depth) {
    OpenTable open = std::move(open_.back());
    open_.pop_back();
    // A row left without its row mark keeps the geometry of the rows before it.
    const RowDefinition definition =
        open.table.rows.empty() ? RowDefinition{} : open.table.rows.back().definition;
    FinishRow(open, definition);
    // A table that ended with no rows adds nothing. Otherwise it goes into the current cell of the
    // table around it, or into the body once open_ is empty.
    if (open.table.rows.empty()) continue;
    Block block;
    block.table = std::make_unique<Table>(std::move(open.table));
    ContainerAt(static_cast<int>(open_.size())).push_back(std::move(block));
  }
}

void DocumentAssembler::EndParagraph(const QTextBlockFormat& format,
                                     const QTextCharFormat& markFormat, int depth) {
  // Closing comes before opening. A paragraph at depth 1 after one at depth 2 first closes the
  // inner table, which lands in the outer cell ahead of this paragraph.
  CloseTablesDeeperThan(depth);
  OpenTablesTo(depth);
  Block block;
  block.paragraph = TakePending(format, markFormat);
  ContainerAt(depth).push_back(std::move(block));
}

void DocumentAssembler::EndCell(const QTextBlockFormat& format, const QTextCharFormat& markFormat,
                                int depth) {
  EndParagraph(format, markFormat, depth);
  // The paragraph just ended sits in open.cell, and depth must be at least 1. Once a row holds
  // kMaxCellsPerRow cells, the blocks of any further cell join the last cell.
  OpenTable& open = open_[depth - 1];
  if (open.row.cells.size() >= kMaxCellsPerRow) {
    auto& last = open.row.cells.back().blocks;
    std::move(open.cell.blocks.begin(), open.cell.blocks.end(), std::back_inserter(last));
  } else {
    open.row.cells.push_back(std::move(open.cell));
  }
  open.cell = Cell{};
}

void DocumentAssembler::EndRow(const RowDefinition& definition, int depth) {
  CloseTablesDeeperThan(depth);
  OpenTablesTo(depth);
  FinishRow(open_[depth - 1], definition);
}

std::vector<Block> DocumentAssembler::Finish(const QTextBlockFormat& format,
                                             const QTextCharFormat& markFormat) {
  // The last paragraph needs no mark of its own: a document ending in \par has no empty
  // paragraph after it.
  if (!pending_.fragments.empty()) EndParagraph(format, markFormat, 0);
  // Every table still open is closed into the body, and body_ is left moved-from.
  CloseTablesDeeperThan(0);
  return std::move(body_);
}

}  // namespace viewer::richtext

// The character, paragraph and table-row properties that RTF control words set, kept as the
// reader's state, and their translation into Qt's text formats. Lengths in RTF are twips
// (1440 to the inch); the box shows 96 pixels to the inch, 15 twips to the pixel.
#pragma once

#include <QColor>
#include <QFont>
#include <QTextFormat>
#include <optional>
#include <unordered_map>
#include <vector>

#include "viewer/shell/richtext/code_pages.h"

namespace viewer::richtext {

inline constexpr double kTwipsPerPixel = 15.0;
// Nested tables deeper than this are read as tables of this depth.
inline constexpr int kMaxTableDepth = 8;
// Cells past this many in one row are read into the row's last cell.
inline constexpr size_t kMaxCellsPerRow = 256;

// One entry of the font table.
struct FontEntry {
  QString name;
  Encoding encoding = 0;  // 0: the document's code page
  QFont::StyleHint hint = QFont::AnyStyle;
};

// The tables that character properties refer to by number.
struct DocumentTables {
  std::unordered_map<int, FontEntry> fonts;
  std::vector<std::optional<QColor>> colors;  // an empty entry is the automatic colour
  int defaultFont = -1;
};

// Character properties. Those left unset fall back to the box's default font.
struct CharState {
  enum class Vertical : uint8_t { Normal, Super, Sub };
  enum class Caps : uint8_t { Normal, All, Small };

  int font = -1;       // font number; -1: the document's default font
  int halfPoints = 0;  // size in half points; 0: unset
  int8_t bold = -1;    // -1 unset, 0 off, 1 on
  int8_t italic = -1;
  int8_t strike = -1;
  std::optional<QTextCharFormat::UnderlineStyle> underline;
  bool hidden = false;
  Vertical vertical = Vertical::Normal;
  Caps caps = Caps::Normal;
  int foreground = -1;  // colour-table index; -1 unset
  int background = -1;  // \highlight, \cb or \chcbpat; -1 unset

  bool operator==(const CharState&) const = default;
};

struct TabStop {
  int position = 0;  // twips from the left edge of the text
  QTextOption::TabType type = QTextOption::LeftTab;
  bool operator==(const TabStop&) const = default;
};

// Paragraph properties, as in force when the paragraph ends.
struct ParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;  // twips
  int rightIndent = 0;
  int firstIndent = 0;  // first line, relative to the left indent; negative for a hanging one
  int spaceBefore = 0;
  int spaceAfter = 0;
  int lineSpacing = 0;  // \sl: 0 single; >0 at least (or a multiple with \slmult1); <0 exactly
  bool lineMultiple = false;
  std::vector<TabStop> tabs;
  QTextOption::TabType nextTabType = QTextOption::LeftTab;
  int depth = 0;  // table nesting: 0 outside tables, 1 in a table, 2 in a nested one, ...
  bool pageBreakBefore = false;
  bool operator==(const ParaState&) const = default;
};

// The cells of a table row as \trowd ... \cellx define them.
struct RowDefinition {
  int left = 0;  // \trleft, twips
  int gap = 0;   // \trgaph: half the space between cells' text
  std::vector<int> cellRights;
  bool borders = false;
  Qt::Alignment alignment = Qt::AlignLeft;
};

// The font that character state `state` names, if the table has it.
const FontEntry* FontOf(const CharState& state, const DocumentTables& tables);

QTextCharFormat ToCharFormat(const CharState& state, const DocumentTables& tables);
QTextBlockFormat ToBlockFormat(const ParaState& state);

}  // namespace viewer::richtext

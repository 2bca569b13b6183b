#include "viewer/shell/richtext/rtf_formats.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <algorithm>

namespace viewer::richtext {
namespace {

// Sizes and lengths from hostile input are clamped to what a screen can show.
constexpr int kMaxHalfPoints = 2 * 1638;
constexpr double kMaxPixels = 10000;

double Pixels(int twips) {
  return std::clamp(twips / kTwipsPerPixel, -kMaxPixels, kMaxPixels);
}

std::optional<QColor> ColorAt(const DocumentTables& tables, int index) {
  if (index < 0 || index >= static_cast<int>(tables.colors.size())) return std::nullopt;
  return tables.colors[index];
}

}  // namespace

const FontEntry* FontOf(const CharState& state, const DocumentTables& tables) {
  const auto found = tables.fonts.find(state.font >= 0 ? state.font : tables.defaultFont);
  return found != tables.fonts.end() ? &found->second : nullptr;
}

QTextCharFormat ToCharFormat(const CharState& state, const DocumentTables& tables) {
  QTextCharFormat format;
  // Symbol fonts are read as the Unicode characters they show, which the text's own font has;
  // the host's stand-ins for them may place their glyphs elsewhere.
  const FontEntry* font = FontOf(state, tables);
  if (font && !font->name.isEmpty() && !IsSymbolEncoding(font->encoding)) {
    format.setFontFamilies(QStringList{font->name});
    format.setFontStyleHint(font->hint);
  }
  if (state.halfPoints > 0) {
    format.setFontPointSize(std::min(state.halfPoints, kMaxHalfPoints) / 2.0);
  }
  if (state.bold >= 0) format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
  if (state.italic >= 0) format.setFontItalic(state.italic);
  if (state.strike >= 0) format.setFontStrikeOut(state.strike);
  if (state.underline) format.setUnderlineStyle(*state.underline);
  if (state.vertical == CharState::Vertical::Super) {
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (state.vertical == CharState::Vertical::Sub) {
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  }
  if (state.caps == CharState::Caps::All) format.setFontCapitalization(QFont::AllUppercase);
  if (state.caps == CharState::Caps::Small) format.setFontCapitalization(QFont::SmallCaps);
  if (const auto color = ColorAt(tables, state.foreground)) format.setForeground(*color);
  // Background index 0 means "no background" whatever the table's first entry is.
  if (state.background > 0) {
    if (const auto color = ColorAt(tables, state.background)) format.setBackground(*color);
  }
  return format;
}

QTextBlockFormat ToBlockFormat(const ParaState& state) {
  QTextBlockFormat format;
  format.setAlignment(state.alignment);
  format.setLeftMargin(std::max(0.0, Pixels(state.leftIndent)));
  format.setRightMargin(std::max(0.0, Pixels(state.rightIndent)));
  format.setTextIndent(Pixels(state.firstIndent));
  format.setTopMargin(std::max(0.0, Pixels(state.spaceBefore)));
  format.setBottomMargin(std::max(0.0, Pixels(state.spaceAfter)));

  if (state.lineSpacing > 0 && state.lineMultiple) {
    // \sl240\slmult1 is single spacing: the value is in 240ths of a line.
    const double percent = std::min(state.lineSpacing * 100.0 / 240.0, 1000.0);
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
  } else if (state.lineSpacing > 0) {
    format.setLineHeight(Pixels(state.lineSpacing), QTextBlockFormat::MinimumHeight);
  } else if (state.lineSpacing < 0) {
    format.setLineHeight(Pixels(-state.lineSpacing), QTextBlockFormat::FixedHeight);
  }

  // RTF tab stops count from the left edge of the text; Qt's from where each line starts.
  // Measuring from the first line's start keeps the stops right on the first line, which is
  // where list bullets and numbers stand. A hanging indent has a stop of its own at the left
  // indent, so the text after a bullet's tab lines up with the lines below it.
  const int firstLineStart = state.leftIndent + state.firstIndent;
  QList<QTextOption::Tab> tabs;
  if (state.firstIndent < 0) {
    const bool stopBefore =
        std::any_of(state.tabs.begin(), state.tabs.end(), [&](const TabStop& t) {
          return t.position > firstLineStart && t.position < state.leftIndent;
        });
    if (!stopBefore)
      tabs.append(QTextOption::Tab(Pixels(-state.firstIndent), QTextOption::LeftTab));
  }
  for (const TabStop& stop : state.tabs) {
    if (stop.position > firstLineStart) {
      tabs.append(QTextOption::Tab(Pixels(stop.position - firstLineStart), stop.type));
    }
  }
  std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
    return a.position < b.position;
  });
  if (!tabs.isEmpty()) format.setTabPositions(tabs);

  if (state.pageBreakBefore) format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  return format;
}

}  // namespace viewer::richtext

/*
 * Maps RTF control words, without backslash or parameter, to Control values. BuildMap runs once,
 * on the first ControlOf call, and fills one hash map. Many words share a value, so synonyms and
 * whole families (underline kinds, border words, destinations not shown) reach the reader as one
 * case. A word absent from the map gives Control::Unknown.
 */
#include "viewer/shell/richtext/rtf_controls.h"

#include <string_view>
#include <unordered_map>

namespace viewer::richtext {
namespace {

using Map = std::unordered_map<std::string_view, Control>;

// The keys are string_views of string literals, which live for the whole program, so no key ever
// refers to freed text.
Map BuildMap() {
  // Synonyms in this list share one value: "shp" and "shpgrp", "strike" and "striked", "cb" and
  // "chcbpat", "qj" and "qd", "li" and "lin", "ri" and "rin", "line" and "column". The words
  // emfblip, macpict, pmmetafile and wbitmap all give OtherPictureKind, so they cannot be told
  // apart after lookup.
  Map map{
      {"ansi", Control::Ansi},
      {"mac", Control::Mac},
      {"pc", Control::Pc},
      {"pca", Control::Pca},
      {"ansicpg", Control::AnsiCodePage},
      {"deff", Control::DefaultFont},
      {"deftab", Control::DefaultTab},
      {"uc", Control::UnicodeSkip},
      {"u", Control::Unicode},

      {"fonttbl", Control::FontTable},
      {"colortbl", Control::ColorTable},
      {"pict", Control::Picture},
      {"field", Control::Field},
      {"fldinst", Control::FieldInstruction},
      {"fldrslt", Control::FieldResult},
      {"shp", Control::Shape},
      {"shpgrp", Control::Shape},
      {"shpinst", Control::ShapeInstruction},
      {"shprslt", Control::ShapeResult},
      {"sn", Control::ShapePropertyName},
      {"sv", Control::ShapePropertyValue},
      {"shptxt", Control::ShapeText},
      {"object", Control::Object},
      {"result", Control::ObjectResult},
      {"shppict", Control::ShapePicture},
      {"nonshppict", Control::NonShapePicture},
      {"nesttableprops", Control::NestedTableProperties},

      {"f", Control::Font},
      {"fcharset", Control::FontCharset},
      {"cpg", Control::FontCodePage},
      {"froman", Control::FontRoman},
      {"fswiss", Control::FontSwiss},
      {"fmodern", Control::FontModern},
      {"fscript", Control::FontScript},
      {"fdecor", Control::FontDecor},
      {"red", Control::Red},
      {"green", Control::Green},
      {"blue", Control::Blue},

      {"pngblip", Control::PngBlip},
      {"jpegblip", Control::JpegBlip},
      {"wmetafile", Control::WindowsMetafile},
      {"dibitmap", Control::Dib},
      {"emfblip", Control::OtherPictureKind},
      {"macpict", Control::OtherPictureKind},
      {"pmmetafile", Control::OtherPictureKind},
      {"wbitmap", Control::OtherPictureKind},
      {"picw", Control::PictureWidth},
      {"pich", Control::PictureHeight},
      {"picwgoal", Control::PictureGoalWidth},
      {"pichgoal", Control::PictureGoalHeight},
      {"picscalex", Control::PictureScaleX},
      {"picscaley", Control::PictureScaleY},

      {"plain", Control::Plain},
      {"b", Control::Bold},
      {"i", Control::Italic},
      {"strike", Control::Strike},
      {"striked", Control::Strike},
      {"v", Control::Hidden},
      {"fs", Control::FontSize},
      {"cf", Control::ForegroundColor},
      {"highlight", Control::Highlight},
      {"cb", Control::Background},
      {"chcbpat", Control::Background},
      {"super", Control::Superscript},
      {"sub", Control::Subscript},
      {"nosupersub", Control::NoSuperSub},
      {"up", Control::Up},
      {"dn", Control::Down},
      {"caps", Control::Caps},
      {"scaps", Control::SmallCaps},
      {"ulnone", Control::UnderlineNone},

      {"pard", Control::ParagraphDefault},
      {"ql", Control::AlignLeft},
      {"qc", Control::AlignCenter},
      {"qr", Control::AlignRight},
      {"qj", Control::AlignJustify},
      {"qd", Control::AlignJustify},
      {"li", Control::LeftIndent},
      {"lin", Control::LeftIndent},
      {"ri", Control::RightIndent},
      {"rin", Control::RightIndent},
      {"fi", Control::FirstIndent},
      {"sb", Control::SpaceBefore},
      {"sa", Control::SpaceAfter},
      {"sl", Control::LineSpacing},
      {"slmult", Control::LineMultiple},
      {"tx", Control::TabPosition},
      {"tb", Control::BarTab},
      {"tqr", Control::TabRight},
      {"tqc", Control::TabCenter},
      {"tqdec", Control::TabDecimal},
      {"intbl", Control::InTable},
      {"itap", Control::TableDepth},
      {"pagebb", Control::PageBreakBefore},

      {"trowd", Control::RowDefaults},
      {"trleft", Control::RowLeft},
      {"trgaph", Control::RowGap},
      {"cellx", Control::CellRight},
      {"trql", Control::RowAlignLeft},
      {"trqc", Control::RowAlignCenter},
      {"trqr", Control::RowAlignRight},

      {"par", Control::Paragraph},
      {"sect", Control::Section},
      {"line", Control::Line},
      {"column", Control::Line},
      {"tab", Control::Tab},
      {"page", Control::Page},
      {"cell", Control::Cell},
      {"nestcell", Control::NestedCell},
      {"row", Control::Row},
      {"nestrow", Control::NestedRow},
      {"chftn", Control::FootnoteNumber},
      {"emdash", Control::EmDash},
      {"endash", Control::EnDash},
      {"emspace", Control::EmSpace},
      {"enspace", Control::EnSpace},
      {"qmspace", Control::QuarterEmSpace},
      {"bullet", Control::BulletChar},
      {"lquote", Control::LeftQuote},
      {"rquote", Control::RightQuote},
      {"ldblquote", Control::LeftDoubleQuote},
      {"rdblquote", Control::RightDoubleQuote},
      {"zwj", Control::ZeroWidthJoiner},
      {"zwnj", Control::ZeroWidthNonJoiner},
      {"ltrmark", Control::LeftToRightMark},
      {"rtlmark", Control::RightToLeftMark},
  };
  // The families below are added with operator[], which inserts a missing word and would replace
  // one already in the list above. None of these words appears there, and "ulnone" keeps its own
  // value.
  for (std::string_view word : {"ul", "uldb", "ulth", "ulw"})
    map[word] = Control::Underline;
  // Each thicker variant maps like its plain form, e.g. "ulthd" reads as dotted like "uld" and
  // "ulthdash" as dashed like "uldash".
  for (std::string_view word : {"uld", "ulthd"})
    map[word] = Control::UnderlineDotted;
  for (std::string_view word : {"uldash", "ulldash", "ulthdash", "ulthldash"}) {
    map[word] = Control::UnderlineDashed;
  }
  for (std::string_view word : {"uldashd", "ulthdashd"})
    map[word] = Control::UnderlineDashDot;
  for (std::string_view word : {"uldashdd", "ulthdashdd"}) {
    map[word] = Control::UnderlineDashDotDot;
  }
  // All three wave words, "ululdbwave" among them, give one UnderlineWave.
  for (std::string_view word : {"ulwave", "ulhwave", "ululdbwave"}) {
    map[word] = Control::UnderlineWave;
  }
  // The six trbrdr words and the four clbrdr words all give TableBorder, so the lookup keeps no
  // record of which side or which level a border belongs to.
  for (std::string_view word : {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv",
                                "clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
    map[word] = Control::TableBorder;
  }
  // "box", "brdrbtw" and "brdrbar" give ParagraphBorder just as the four side words do.
  for (std::string_view word : {"brdrt", "brdrb", "brdrl", "brdrr", "box", "brdrbtw", "brdrbar"}) {
    map[word] = Control::ParagraphBorder;
  }
  // All these style words share BorderStyle, so the lookup does not tell one kind of line from
  // another.
  for (std::string_view word :
       {"brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash", "brdrhair", "brdrtriple",
        "brdrdashsm", "brdrdashd", "brdrdashdd", "brdrinset", "brdroutset", "brdrwavy"}) {
    map[word] = Control::BorderStyle;
  }
  // Destinations whose content the box does not show: document and style information,
  // numbering definitions (the list text is written out in \pntext and \listtext), page
  // headers and footers, notes, and the alternatives meant for older readers.
  for (std::string_view word : {"stylesheet",
                                "info",
                                "filetbl",
                                "revtbl",
                                "rsidtbl",
                                "listtable",
                                "listoverridetable",
                                "latentstyles",
                                "pgdsctbl",
                                "xmlnstbl",
                                "themedata",
                                "colorschememapping",
                                "datastore",
                                "header",
                                "headerl",
                                "headerr",
                                "headerf",
                                "footer",
                                "footerl",
                                "footerr",
                                "footerf",
                                "footnote",
                                "annotation",
                                "atnid",
                                "atnauthor",
                                "pn",
                                "pnseclvl",
                                "pntxta",
                                "pntxtb",
                                "nonesttables",
                                "objdata",
                                "objclass",
                                "datafield",
                                "template",
                                "comment",
                                "ftnsep",
                                "ftnsepc",
                                "ftncn",
                                "aftnsep",
                                "aftnsepc",
                                "aftncn",
                                "userprops",
                                "docvar",
                                "private",
                                "xe",
                                "tc",
                                "txe",
                                "rxe",
                                "do",
                                "picprop",
                                "blipuid",
                                "background",
                                "listpicture",
                                "generator",
                                "bkmkstart",
                                "bkmkend",
                                "falt",
                                "panose"}) {
    // Every listed word gives the same SkippedDestination, so the Control alone does not say which
    // destination is skipped. For example, "nonesttables" is skipped here, while "nesttableprops"
    // has its own value in the list above.
    map[word] = Control::SkippedDestination;
  }
  return map;
}

}  // namespace

// Matching is exact and case-sensitive: "Par" or "PAR" gives Unknown, while "par" gives Paragraph.
Control ControlOf(std::string_view name) {
  // A function-local static is built on the first call, and C++ guarantees a single initialization
  // even when threads call at once; later calls only look up.
  static const Map map = BuildMap();
  const auto found = map.find(name);
  return found != map.end() ? found->second : Control::Unknown;
}

}  // namespace viewer::richtext

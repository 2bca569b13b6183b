/*
 * Turns RTF text into blocks for a DocumentAssembler. RtfParser::Read pulls tokens from the
 * tokenizer and keeps a stack of Group states that "{" copies and "}" restores. Control words go
 * first to the destination handler, then to document-wide words, then to the handlers for the
 * current destination or for character, paragraph and row properties. Raw text bytes wait in a
 * buffer until a control word, a group boundary or a font-table ";" decodes them in the current
 * font's encoding. Emit then routes them to the assembler, a font name, a field instruction or a
 * shape property name. Pictures, fields and shapes are tracked alongside the groups that opened
 * them and are finished when those groups close.
 */
#include "viewer/shell/richtext/rtf_parser.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "viewer/shell/richtext/code_pages.h"
#include "viewer/shell/richtext/rtf_controls.h"
#include "viewer/shell/richtext/rtf_formats.h"
#include "viewer/shell/richtext/rtf_pictures.h"
#include "viewer/shell/richtext/rtf_tokenizer.h"

namespace viewer::richtext {
namespace {

using namespace Qt::StringLiterals;

// Limits that keep damaged or hostile input from exhausting the stack, memory or time. Real
// documents nest groups a few dozen deep and set a few tab stops per paragraph.
constexpr size_t kMaxGroupDepth = 256;
// addTab drops stops past this count but still resets the pending tab type.
constexpr size_t kMaxTabStops = 64;
constexpr int kMaxUnicodeSkip = 16;
// Half an inch, 48 pixels at 15 twips to the pixel; \deftab replaces it.
constexpr int kDefaultTabTwips = 720;
// Lengths beyond about 140 inches (and percentages beyond 1000 times) mean nothing on a screen;
// clamping them keeps every sum of lengths within an int.
constexpr int kMaxTwips = 200000;
// Picture scale percentages (\picscalex, \picscaley) are clamped to 0..kMaxPercent.
constexpr int kMaxPercent = 100000;

// For example \li999999 becomes 200000, so leftIndent + firstIndent in ToBlockFormat stays far
// inside an int.
int Twips(int value) {
  return std::clamp(value, -kMaxTwips, kMaxTwips);
}

// Where the text of a group goes.
enum class Destination : uint8_t {
  Text,  // the document's content
  Skip,  // nothing inside is read
  // Text here becomes the name of the pending font entry; ";" ends an entry.
  FontTable,
  // Only the ";" separators in text matter here; each one commits a colour.
  ColorTable,
  // Text here is hex digits appended to picture_.
  Picture,
  FieldInstruction,   // the field's code, read for SYMBOL fields
  ShapeInstruction,   // a shape's properties: only its picture and its text are shown
  ShapePropertyName,  // \sn of a shape property
  Object,             // an embedded object: only its \result picture is shown
};

// The state that a group saves on "{" and restores on "}".
struct Group {
  Destination destination = Destination::Text;
  CharState character;
  ParaState paragraph;
  int unicodeSkip = 1;
  bool starred = false;        // "\*": unless the next word names a destination we read, skip
  // On "{" these flags are cleared in the copy, so only the group that opened the field, shape or
  // picture finishes it at its "}".
  bool ownsField = false;      // the group that holds a \field
  bool ownsShape = false;      // the group that holds a \shp
  bool ownsPicture = false;    // the group that holds a \pict
  // Unlike the owns flags, this is inherited by nested groups, so a \pict group inside
  // {\*\shppict} still counts as shown there.
  bool insideShppict = false;  // within {\*\shppict ...}
};

// One open \field; fields nest, so they are kept on a stack.
struct Field {
  QString instruction;
  // The value of emitted_ when the field opened; FinishField compares it to tell whether the
  // result showed anything.
  int emittedAtStart = 0;
};

struct Shape {
  // Set by EmitPicture; once set, the shape's \shptxt text is skipped.
  bool showedPicture = false;
};

struct PictureBeingRead {
  PictureProperties properties;
  std::string data;  // grows by doubling: pictures are long runs of hex digits
  // A hex digit left over from the previous text token, since a line end can split a byte's two
  // digits; -1 when none is waiting.
  int highNibble = -1;

  // Hex digits give a byte for every two; anything else (line ends, spaces) is skipped.
  void AppendHex(std::string_view text) {
    const size_t start = data.size();
    // Makes room for the most bytes this text can give: half its length, plus one for a carried
    // digit. For example, "a1b2c" with no carried digit writes 0xA1 and 0xB2 and carries 'c'.
    data.resize(start + text.size() / 2 + 1);
    char* out = data.data() + start;
    int high = highNibble;
    for (const char c : text) {
      // Characters whose table entry is negative are not hex digits and are passed over.
      const int nibble = kHexDigits[static_cast<uint8_t>(c)];
      if (nibble < 0) continue;
      if (high < 0) {
        high = nibble;
      } else {
        *out++ = static_cast<char>(high << 4 | nibble);
        high = -1;
      }
    }
    // Trims the reserve back to the bytes actually written.
    data.resize(static_cast<size_t>(out - data.data()));
    highNibble = high;
  }
};

// The font-table entry being read, committed at its ";", at the next \f or at the end of the table
// group.
struct PendingFont {
  int number = 0;
  FontEntry entry;
  // From \fcharset2; the entry's encoding is then chosen from the font's name when the entry is
  // committed.
  bool symbolCharset = false;
};

// The character properties of \plain: the defaults RTF defines (12 points, nothing set),
// which Word writes before most runs. Text before any \plain keeps the box's own font.
CharState PlainCharacters() {
  // Font stays -1, which is the document's default font. Colours stay unset. 24 half points is 12
  // points.
  CharState state;
  state.halfPoints = 24;
  state.bold = state.italic = state.strike = 0;
  state.underline = QTextCharFormat::NoUnderline;
  return state;
}

// Word names the charset variants of a font "Times New Roman CE", "Arial Cyr", "Courier New
// (Hebrew)": one family, which is the name the host knows.
QString FamilyOfFontName(const QString& name) {
  static const QStringList kSuffixes{u" CE"_s,       u" Cyr"_s,         u" Greek"_s,
                                     u" Tur"_s,      u" Baltic"_s,      u" (Hebrew)"_s,
                                     u" (Arabic)"_s, u" (Vietnamese)"_s};
  for (const QString& suffix : kSuffixes) {
    // The size check keeps a name that is nothing but a suffix from becoming empty. Only the first
    // matching suffix is removed: "Arial Cyr" becomes "Arial".
    if (name.endsWith(suffix) && name.size() > suffix.size()) return name.chopped(suffix.size());
  }
  return name;
}

// Reads tokens one by one, keeping a stack of group states, and hands text, pictures and the
// ends of paragraphs, cells and rows to the assembler.
class RtfParser {
 public:
  // The parser holds all state for one document; Read is called once.
  explicit RtfParser(std::string_view input) : tokens_(input) {}

  std::vector<Block> Read();
  int defaultTabTwips() const { return defaultTab_; }

 private:
  Group& top() { return groups_.back(); }

  void OnGroupStart();
  void OnGroupEnd();
  void OnControlWord(const RtfToken& token);
  void OnControlSymbol(char symbol);
  void OnText(std::string_view text);
  void OnHexByte(uint8_t byte);
  void OnBinary(std::string_view bytes);

  bool EnterDestination(Control control);
  bool ApplyDocumentWord(Control control, const RtfToken& token);
  void ApplyFontTableWord(Control control, const RtfToken& token);
  void ApplyColorTableWord(Control control, const RtfToken& token);
  void ApplyPictureWord(Control control, const RtfToken& token);
  bool ApplyCharacterWord(Control control, const RtfToken& token);
  bool ApplyParagraphWord(Control control, const RtfToken& token);
  bool ApplyRowWord(Control control, const RtfToken& token);
  void ApplyContentWord(Control control, const RtfToken& token);

  // Text output.
  Encoding CurrentEncoding();
  void FlushBytes();
  void Emit(const QString& text);
  void EmitCharacter(char16_t c) { Emit(QString(QChar(c))); }
  void EmitUnicode(int32_t value);
  void EmitPicture(const QImage& image, QSizeF size);
  const QTextCharFormat& CurrentFormat();
  const QTextBlockFormat& CurrentBlockFormat();

  // Structure.
  void EndParagraph();
  void PageBreak();
  int NestedLevel() const;

  void CommitFont();
  void CommitColor();
  void FinishPicture();
  void FinishField();
  void EmitSymbolField(const QString& instruction);

  RtfTokenizer tokens_;
  std::vector<Group> groups_;
  // Nothing is pushed for these groups; their "}" only decrements the count.
  size_t ignoredGroups_ = 0;    // groups opened inside a skipped destination
  size_t flattenedGroups_ = 0;  // groups past the depth limit, read as part of the deepest one
  // Cleared at every group boundary, so fallback text never spills into another group.
  int unicodeSkipLeft_ = 0;     // fallback characters still to skip after \uN

  DocumentTables tables_;
  // Used whenever the current font's encoding is 0, that is, the font gives none.
  Encoding documentCodePage_ = kDefaultCodePage;
  int defaultTab_ = kDefaultTabTwips;
  TextDecoder decoder_;
  // Bytes from text and \'hh are decoded together, so a multibyte code page sees whole characters.
  std::string pendingBytes_;

  // The formats last made and the states they were made from: paragraphs in one state share
  // one format (a format is a few hundred bytes; a document may hold a million paragraphs).
  std::optional<CharState> formatState_;
  // The cached formats are returned by reference and stay valid until the next CurrentFormat or
  // CurrentBlockFormat call rebuilds them.
  QTextCharFormat format_;
  std::optional<ParaState> blockState_;
  QTextBlockFormat blockFormat_;

  std::optional<PendingFont> pendingFont_;
  // Red, green and blue of the colour-table entry being read; -1 means the component was not
  // given.
  std::array<int, 3> pendingColor_{-1, -1, -1};

  // Only one picture is read at a time; a \pict met while another is open is skipped.
  std::optional<PictureBeingRead> picture_;
  std::vector<Field> fields_;
  std::vector<Shape> shapes_;
  // The name from the last \sn; the next \sv compares it to "pib".
  QString shapePropertyName_;
  // Set when a picture is shown inside {\*\shppict}; read and cleared by the next \nonshppict.
  bool shppictShowedPicture_ = false;

  // Indexed by depth: \trowd picks its entry from the paragraph depth (at least 1), \row uses
  // depth 1 and \nestrow uses NestedLevel.
  std::array<RowDefinition, kMaxTableDepth + 1> rows_;  // by table depth
  int rowLevel_ = 1;  // the depth whose row definition \cellx and friends change
  // True after a table border word; border style words then turn on the row's borders.
  bool tableBorderTarget_ = false;

  DocumentAssembler assembler_;
  // Counts only what reached the assembler; hidden text is not counted.
  int emitted_ = 0;  // text and pictures emitted so far
  int footnotes_ = 0;
  // Set by \page; the next EndParagraph asks for a page break before its paragraph.
  bool pageBreakPending_ = false;
};

std::vector<Block> RtfParser::Read() {
  // The bottom group holds the defaults; the document's own "{" pushes the second group.
  groups_.emplace_back();  // the state outside the document's group
  for (RtfToken token = tokens_.Next(); token.kind != RtfToken::Kind::End; token = tokens_.Next()) {
    if (token.kind == RtfToken::Kind::GroupStart) {
      OnGroupStart();
      continue;
    }
    if (token.kind == RtfToken::Kind::GroupEnd) {
      // Only the outer state and the document's group remain (or the brace is unmatched), so this
      // "}" closes the document and anything after it is not read. The document group is never
      // popped, so its state still gives the final formats below.
      if (ignoredGroups_ == 0 && flattenedGroups_ == 0 && groups_.size() <= 2) {
        break;  // the document's group ends
      }
      OnGroupEnd();
      continue;
    }
    // Tokens inside skipped groups, braces aside, are dropped without reaching any handler.
    if (ignoredGroups_ > 0 || top().destination == Destination::Skip) continue;
    switch (token.kind) {
      case RtfToken::Kind::ControlWord:
        OnControlWord(token);
        break;
      case RtfToken::Kind::ControlSymbol:
        OnControlSymbol(token.symbol);
        break;
      case RtfToken::Kind::Text:
        OnText(token.text);
        break;
      case RtfToken::Kind::HexByte:
        OnHexByte(token.byte);
        break;
      case RtfToken::Kind::Binary:
        OnBinary(token.text);
        break;
      default:
        break;
    }
  }
  // Decodes trailing text, and keeps a last font entry whose font table never closed.
  FlushBytes();
  if (pendingFont_) CommitFont();
  // The formats in force at the end are given for the last paragraph.
  return assembler_.Finish(CurrentBlockFormat(), CurrentFormat());
}

void RtfParser::OnGroupStart() {
  unicodeSkipLeft_ = 0;
  if (ignoredGroups_ > 0 || top().destination == Destination::Skip) {
    ++ignoredGroups_;
    return;
  }
  // kMaxGroupDepth caps the stack; deeper groups share the deepest state, and flattenedGroups_
  // matches their closing braces.
  if (groups_.size() >= kMaxGroupDepth) {
    // Too deep to keep a state each: the text is kept, in the deepest group's state.
    ++flattenedGroups_;
    return;
  }
  // Decodes waiting bytes with the outer group's font before the new group can change it.
  FlushBytes();
  // The child starts as a copy of its parent. Clearing starred keeps a "\*" in the parent from
  // skipping the child. Clearing the owns flags keeps the child from finishing the parent's field,
  // shape or picture.
  Group group = top();
  group.starred = false;
  group.ownsField = group.ownsShape = group.ownsPicture = false;
  groups_.push_back(std::move(group));
}

void RtfParser::OnGroupEnd() {
  unicodeSkipLeft_ = 0;
  if (ignoredGroups_ > 0) {
    --ignoredGroups_;
    return;
  }
  if (flattenedGroups_ > 0) {
    --flattenedGroups_;
    return;
  }
  FlushBytes();
  // Commits a last font entry written without its ";".
  if (top().destination == Destination::FontTable && pendingFont_) CommitFont();
  // What the group held is shown with the state around it.
  Group ending = std::move(groups_.back());
  groups_.pop_back();
  // Pictures and fields are finished after the pop, so FinishPicture checks the surrounding
  // group's destination and symbols take the surrounding format.
  if (ending.ownsPicture) FinishPicture();
  if (ending.ownsField) FinishField();
  // Popping lets \shptxt and \shprslt checks see the enclosing shape, if any.
  if (ending.ownsShape) shapes_.pop_back();
}

// ---- control words ----

void RtfParser::OnControlWord(const RtfToken& token) {
  // Text before a word is decoded before the word can change the font; for example, in "ab\f2 cd",
  // "ab" keeps the old font's encoding.
  FlushBytes();
  if (unicodeSkipLeft_ > 0) {
    --unicodeSkipLeft_;  // a control word counts as one fallback character
    return;
  }
  const Control control = ControlOf(token.name);
  // Destinations are tried before the star check, so {\*\fldinst ...} and the other starred
  // destinations read here are kept.
  if (EnterDestination(control)) return;
  if (top().starred) {
    // "{\*\word": a destination we do not read; everything in the group is skipped.
    top().destination = Destination::Skip;
    return;
  }
  if (ApplyDocumentWord(control, token)) return;

  switch (top().destination) {
    case Destination::FontTable:
      ApplyFontTableWord(control, token);
      return;
    case Destination::ColorTable:
      ApplyColorTableWord(control, token);
      return;
    case Destination::Picture:
      ApplyPictureWord(control, token);
      return;
    case Destination::Text:
      break;
    default:
      // Properties set inside other destinations are harmless: the group restores them.
      break;
  }
  // Character, paragraph and row words change the group's state in any destination except the font
  // table, colour table and picture. Content words act only in text.
  if (ApplyCharacterWord(control, token) || ApplyParagraphWord(control, token) ||
      ApplyRowWord(control, token)) {
    return;
  }
  if (top().destination == Destination::Text) ApplyContentWord(control, token);
}

// Words that change where the group's content goes. Returns whether `control` was one.
bool RtfParser::EnterDestination(Control control) {
  // The word takes effect in the current group, so "}" ends the destination.
  Group& group = top();
  const Destination current = group.destination;
  auto enter = [&](Destination destination) {
    group.destination = destination;
    group.starred = false;
    return true;
  };
  switch (control) {
    case Control::SkippedDestination:
      return enter(Destination::Skip);
    case Control::FontTable:
      return enter(Destination::FontTable);
    case Control::ColorTable:
      return enter(Destination::ColorTable);
    case Control::Picture:
      // A \pict inside a picture, or while another picture is still open, is skipped whole.
      if (current == Destination::Picture || picture_) return enter(Destination::Skip);
      picture_.emplace();
      group.ownsPicture = true;
      return enter(Destination::Picture);
    case Control::Field:
      // Outside text no field is tracked, and the word falls through to the other handlers.
      if (current != Destination::Text) return false;
      // The \field group keeps its destination; its \fldinst and \fldrslt subgroups set their own.
      fields_.emplace_back();
      fields_.back().emittedAtStart = emitted_;
      group.ownsField = true;
      return true;
    case Control::FieldInstruction:
      // An instruction is only collected while a field is open.
      return enter(fields_.empty() ? Destination::Skip : Destination::FieldInstruction);
    case Control::FieldResult:
      return enter(Destination::Text);
    case Control::Shape:
      // A shape's own group is read as text, so its nested destinations are reached; shapes are
      // tracked inside text or a shape's instruction.
      if (current != Destination::Text && current != Destination::ShapeInstruction) return false;
      shapes_.emplace_back();
      group.ownsShape = true;
      return enter(Destination::Text);
    case Control::ShapeInstruction:
      return enter(shapes_.empty() ? Destination::Skip : Destination::ShapeInstruction);
    case Control::ShapeResult:
      // The picture of a shape for readers that do not know shapes: we showed the shape.
      return enter(shapes_.empty() ? Destination::Text : Destination::Skip);
    case Control::ShapePropertyName:
      if (current != Destination::ShapeInstruction) return false;
      shapePropertyName_.clear();
      return enter(Destination::ShapePropertyName);
    case Control::ShapePropertyValue:
      if (current != Destination::ShapeInstruction) return false;
      // The shape's picture is the value of its "pib" property.
      return enter(shapePropertyName_ == u"pib" ? Destination::Text : Destination::Skip);
    case Control::ShapeText:
      if (current != Destination::ShapeInstruction) return false;
      // The shape's text is shown only when no picture of that shape was shown.
      return enter(!shapes_.empty() && !shapes_.back().showedPicture ? Destination::Text
                                                                     : Destination::Skip);
    case Control::Object:
      // Text inside an object is dropped by OnText and Emit; only its \result group reads text.
      return enter(Destination::Object);
    case Control::ObjectResult:
      if (current != Destination::Object) return false;
      return enter(Destination::Text);
    case Control::ShapePicture:
      // Word 97 and later write each picture twice: {\*\shppict} for readers that know it and
      // {\nonshppict} for the others. One of them is shown.
      shppictShowedPicture_ = false;
      group.insideShppict = true;
      return enter(Destination::Text);
    case Control::NonShapePicture: {
      // If the \shppict just before showed a picture, the \nonshppict copy is skipped; otherwise
      // it is shown.
      const bool shown = shppictShowedPicture_;
      shppictShowedPicture_ = false;
      return enter(shown ? Destination::Skip : Destination::Text);
    }
    case Control::NestedTableProperties:
      // Read rather than skipped for its star, so the nested table's row words inside it take
      // effect.
      return enter(Destination::Text);
    default:
      return false;
  }
}

bool RtfParser::ApplyDocumentWord(Control control, const RtfToken& token) {
  const int value = token.parameter;
  switch (control) {
    case Control::Ansi:
      documentCodePage_ = kDefaultCodePage;
      return true;
    case Control::Mac:
      documentCodePage_ = 10000;
      return true;
    case Control::Pc:
      documentCodePage_ = 437;
      return true;
    case Control::Pca:
      documentCodePage_ = 850;
      return true;
    case Control::AnsiCodePage:
      // \ansicpg0 or a negative number leaves the code page as it was.
      if (value > 0) documentCodePage_ = value;
      return true;
    case Control::DefaultFont:
      tables_.defaultFont = value;
      // FontOf falls back to the default font, so the cached character format must be rebuilt.
      formatState_.reset();
      return true;
    case Control::DefaultTab:
      // Capped at 14400 twips, ten inches.
      if (value > 0) defaultTab_ = std::min(value, 14400);
      return true;
    case Control::UnicodeSkip:
      top().unicodeSkip = std::clamp(value, 0, kMaxUnicodeSkip);
      return true;
    case Control::Unicode:
      if (token.hasParameter) EmitUnicode(value);
      return true;
    default:
      return false;
  }
}

void RtfParser::ApplyFontTableWord(Control control, const RtfToken& token) {
  const int value = token.parameter;
  switch (control) {
    case Control::Font:
      // A new \f ends the previous entry even when its ";" is missing.
      if (pendingFont_) CommitFont();
      pendingFont_.emplace();
      pendingFont_->number = value;
      return;
    default:
      break;
  }
  // Words before the first \f of the table have no entry to change.
  if (!pendingFont_) return;
  FontEntry& entry = pendingFont_->entry;
  switch (control) {
    case Control::FontCharset:
      // A symbol charset leaves the encoding for CommitFont to choose by name; any other charset
      // maps to a code page, which \cpg may then replace.
      pendingFont_->symbolCharset = value == 2;
      if (!pendingFont_->symbolCharset) entry.encoding = CodePageOfCharset(value);
      return;
    case Control::FontCodePage:
      if (value > 0) entry.encoding = value;
      return;
    case Control::FontRoman:
      entry.hint = QFont::Serif;
      return;
    case Control::FontSwiss:
      entry.hint = QFont::SansSerif;
      return;
    case Control::FontModern:
      entry.hint = QFont::TypeWriter;
      return;
    case Control::FontScript:
      entry.hint = QFont::Cursive;
      return;
    case Control::FontDecor:
      entry.hint = QFont::Decorative;
      return;
    default:
      return;
  }
}

void RtfParser::ApplyColorTableWord(Control control, const RtfToken& token) {
  // Components are clamped to 0..255, so \red300 gives 255. Components not given become 0 when the
  // entry is committed.
  const int value = std::clamp(token.parameter, 0, 255);
  switch (control) {
    case Control::Red:
      pendingColor_[0] = value;
      return;
    case Control::Green:
      pendingColor_[1] = value;
      return;
    case Control::Blue:
      pendingColor_[2] = value;
      return;
    default:
      return;
  }
}

void RtfParser::ApplyPictureWord(Control control, const RtfToken& token) {
  using Kind = PictureProperties::Kind;
  // Reached only in the Picture destination, which is entered after picture_ is set up.
  PictureProperties& properties = picture_->properties;
  const int value = token.parameter;
  switch (control) {
    case Control::PngBlip:
      properties.kind = Kind::Png;
      return;
    case Control::JpegBlip:
      properties.kind = Kind::Jpeg;
      return;
    case Control::WindowsMetafile:
      properties.kind = Kind::WindowsMetafile;
      return;
    case Control::Dib:
      properties.kind = Kind::DeviceIndependentBitmap;
      return;
    case Control::OtherPictureKind:
      properties.kind = Kind::Unknown;
      return;
    case Control::PictureWidth:
      // Dimensions are clamped with Twips like every other length.
      properties.width = Twips(value);
      return;
    case Control::PictureHeight:
      properties.height = Twips(value);
      return;
    case Control::PictureGoalWidth:
      properties.goalWidth = Twips(value);
      return;
    case Control::PictureGoalHeight:
      properties.goalHeight = Twips(value);
      return;
    case Control::PictureScaleX:
      properties.scaleX = std::clamp(value, 0, kMaxPercent);
      return;
    case Control::PictureScaleY:
      properties.scaleY = std::clamp(value, 0, kMaxPercent);
      return;
    default:
      return;
  }
}

bool RtfParser::ApplyCharacterWord(Control control, const RtfToken& token) {
  // Changes the top group's copy, so "}" restores the earlier properties.
  CharState& c = top().character;
  const bool on = !token.hasParameter || token.parameter != 0;
  const int value = token.parameter;
  auto underline = [&](QTextCharFormat::UnderlineStyle style) {
    c.underline = on ? style : QTextCharFormat::NoUnderline;
    return true;
  };
  switch (control) {
    case Control::Plain:
      c = PlainCharacters();
      return true;
    case Control::Bold:
      c.bold = on;
      return true;
    case Control::Italic:
      c.italic = on;
      return true;
    case Control::Strike:
      c.strike = on;
      return true;
    case Control::Underline:
      return underline(QTextCharFormat::SingleUnderline);
    case Control::UnderlineDotted:
      return underline(QTextCharFormat::DotLine);
    case Control::UnderlineDashed:
      return underline(QTextCharFormat::DashUnderline);
    case Control::UnderlineDashDot:
      return underline(QTextCharFormat::DashDotLine);
    case Control::UnderlineDashDotDot:
      return underline(QTextCharFormat::DashDotDotLine);
    case Control::UnderlineWave:
      return underline(QTextCharFormat::WaveUnderline);
    case Control::UnderlineNone:
      c.underline = QTextCharFormat::NoUnderline;
      return true;
    case Control::Hidden:
      c.hidden = on;
      return true;
    case Control::Font:
      // Negative numbers become 0, so the default font (-1) comes back only through \plain or a
      // group's end.
      c.font = std::max(value, 0);
      return true;
    case Control::FontSize:
      // \fs alone gives 24 half points, 12 points. \fs0 gives 0, which ToCharFormat treats as no
      // size set.
      c.halfPoints = token.hasParameter ? std::max(value, 0) : 24;
      return true;
    case Control::ForegroundColor:
      c.foreground = std::max(value, 0);
      return true;
    case Control::Highlight:
    case Control::Background:
      // \highlight0 and \cb0 give 0, which ToCharFormat reads as no background.
      c.background = std::max(value, 0);
      return true;
    case Control::Superscript:
      c.vertical = CharState::Vertical::Super;
      return true;
    case Control::Subscript:
      c.vertical = CharState::Vertical::Sub;
      return true;
    case Control::NoSuperSub:
      c.vertical = CharState::Vertical::Normal;
      return true;
    case Control::Up:
      c.vertical = value != 0 ? CharState::Vertical::Super : CharState::Vertical::Normal;
      return true;
    case Control::Down:
      c.vertical = value != 0 ? CharState::Vertical::Sub : CharState::Vertical::Normal;
      return true;
    case Control::Caps:
      c.caps = on ? CharState::Caps::All : CharState::Caps::Normal;
      return true;
    case Control::SmallCaps:
      c.caps = on ? CharState::Caps::Small : CharState::Caps::Normal;
      return true;
    default:
      return false;
  }
}

bool RtfParser::ApplyParagraphWord(Control control, const RtfToken& token) {
  ParaState& p = top().paragraph;
  const int value = token.parameter;
  // The type set by \tqr, \tqc or \tqdec applies to the next stop only and is reset after it, even
  // when the 64-stop limit drops that stop.
  auto addTab = [&](int position, QTextOption::TabType type) {
    if (p.tabs.size() < kMaxTabStops) p.tabs.push_back(TabStop{Twips(position), type});
    p.nextTabType = QTextOption::LeftTab;
    return true;
  };
  switch (control) {
    case Control::ParagraphDefault:
      // \pard also resets tab stops and table depth, so paragraphs in a table must set \intbl or
      // \itap again.
      p = ParaState{};
      return true;
    case Control::AlignLeft:
      p.alignment = Qt::AlignLeft;
      return true;
    case Control::AlignCenter:
      p.alignment = Qt::AlignHCenter;
      return true;
    case Control::AlignRight:
      p.alignment = Qt::AlignRight;
      return true;
    case Control::AlignJustify:
      p.alignment = Qt::AlignJustify;
      return true;
    case Control::LeftIndent:
      p.leftIndent = Twips(value);
      return true;
    case Control::RightIndent:
      p.rightIndent = Twips(value);
      return true;
    case Control::FirstIndent:
      p.firstIndent = Twips(value);
      return true;
    case Control::SpaceBefore:
      p.spaceBefore = Twips(value);
      return true;
    case Control::SpaceAfter:
      p.spaceAfter = Twips(value);
      return true;
    case Control::LineSpacing:
      p.lineSpacing = Twips(value);
      return true;
    case Control::LineMultiple:
      p.lineMultiple = value != 0;
      return true;
    case Control::TabRight:
      p.nextTabType = QTextOption::RightTab;
      return true;
    case Control::TabCenter:
      p.nextTabType = QTextOption::CenterTab;
      return true;
    case Control::TabDecimal:
      p.nextTabType = QTextOption::DelimiterTab;
      return true;
    case Control::TabPosition:
      return addTab(value, p.nextTabType);
    case Control::BarTab:
      // Bar tabs are kept as plain left stops.
      return addTab(value, QTextOption::LeftTab);
    case Control::InTable:
      // \intbl raises the depth to 1 but keeps a deeper depth already set by \itap.
      p.depth = std::max(p.depth, 1);
      return true;
    case Control::TableDepth:
      // \itap beyond kMaxTableDepth is read as that depth.
      p.depth = std::clamp(value, 0, kMaxTableDepth);
      return true;
    case Control::PageBreakBefore:
      p.pageBreakBefore = value != 0 || !token.hasParameter;
      return true;
    default:
      return false;
  }
}

bool RtfParser::ApplyRowWord(Control control, const RtfToken& token) {
  const int value = token.parameter;
  switch (control) {
    case Control::RowDefaults:
      // The paragraph's depth picks which row definition the following row words change; a \trowd
      // outside any table defines the top-level row.
      rowLevel_ = std::clamp(top().paragraph.depth, 1, kMaxTableDepth);
      rows_[rowLevel_] = RowDefinition{};
      tableBorderTarget_ = false;
      return true;
    case Control::RowLeft:
      rows_[rowLevel_].left = Twips(value);
      return true;
    case Control::RowGap:
      // The gap may not be negative.
      rows_[rowLevel_].gap = std::clamp(value, 0, kMaxTwips);
      return true;
    case Control::CellRight:
      // \cellx words past kMaxCellsPerRow are dropped.
      if (rows_[rowLevel_].cellRights.size() < kMaxCellsPerRow) {
        rows_[rowLevel_].cellRights.push_back(Twips(value));
      }
      return true;
    case Control::RowAlignLeft:
      rows_[rowLevel_].alignment = Qt::AlignLeft;
      return true;
    case Control::RowAlignCenter:
      rows_[rowLevel_].alignment = Qt::AlignHCenter;
      return true;
    case Control::RowAlignRight:
      rows_[rowLevel_].alignment = Qt::AlignRight;
      return true;
    case Control::TableBorder:
      tableBorderTarget_ = true;
      return true;
    case Control::ParagraphBorder:
      tableBorderTarget_ = false;
      return true;
    case Control::BorderStyle:
      // Any border style word after a table border word gives the row borders; after a paragraph
      // border word it is ignored.
      if (tableBorderTarget_) rows_[rowLevel_].borders = true;
      return true;
    default:
      return false;
  }
}

void RtfParser::ApplyContentWord(Control control, const RtfToken&) {
  switch (control) {
    case Control::Paragraph:
    // \sect ends the paragraph like \par.
    case Control::Section:
      EndParagraph();
      return;
    case Control::Line:
      EmitCharacter(QChar::LineSeparator);
      return;
    case Control::Tab:
      EmitCharacter(u'\t');
      return;
    case Control::Page:
      PageBreak();
      return;
    case Control::Cell:
      // \cell always ends a cell at level 1; \nestcell ends one at the nested level from the
      // paragraph's depth.
      assembler_.EndCell(CurrentBlockFormat(), CurrentFormat(), 1);
      return;
    case Control::NestedCell:
      assembler_.EndCell(CurrentBlockFormat(), CurrentFormat(), NestedLevel());
      return;
    case Control::Row:
      // \row is finished with the row definition at depth 1.
      assembler_.EndRow(rows_[1], 1);
      return;
    case Control::NestedRow:
      assembler_.EndRow(rows_[NestedLevel()], NestedLevel());
      return;
    case Control::FootnoteNumber:
      // \chftn numbers footnotes 1, 2, 3 in the order they appear.
      Emit(QString::number(++footnotes_));
      return;
    case Control::EmDash:
      EmitCharacter(u'\u2014');
      return;
    case Control::EnDash:
      EmitCharacter(u'\u2013');
      return;
    case Control::EmSpace:
      EmitCharacter(u'\u2003');
      return;
    case Control::EnSpace:
      EmitCharacter(u'\u2002');
      return;
    case Control::QuarterEmSpace:
      EmitCharacter(u'\u2005');
      return;
    case Control::BulletChar:
      EmitCharacter(u'\u2022');
      return;
    case Control::LeftQuote:
      EmitCharacter(u'\u2018');
      return;
    case Control::RightQuote:
      EmitCharacter(u'\u2019');
      return;
    case Control::LeftDoubleQuote:
      EmitCharacter(u'\u201C');
      return;
    case Control::RightDoubleQuote:
      EmitCharacter(u'\u201D');
      return;
    case Control::ZeroWidthJoiner:
      EmitCharacter(u'\u200D');
      return;
    case Control::ZeroWidthNonJoiner:
      EmitCharacter(u'\u200C');
      return;
    case Control::LeftToRightMark:
      EmitCharacter(u'\u200E');
      return;
    case Control::RightToLeftMark:
      EmitCharacter(u'\u200F');
      return;
    default:
      return;
  }
}

void RtfParser::OnControlSymbol(char symbol) {
  FlushBytes();
  if (unicodeSkipLeft_ > 0) {
    --unicodeSkipLeft_;
    return;
  }
  // The next control word decides: a destination read here keeps the group, any other word skips
  // the group.
  if (symbol == '*') {
    top().starred = true;
    return;
  }
  const Destination destination = top().destination;
  // In these destinations only escaped braces and backslashes add to the collected name or
  // instruction; other symbols are dropped.
  if (destination == Destination::FontTable || destination == Destination::FieldInstruction ||
      destination == Destination::ShapePropertyName) {
    if (symbol == '\\' || symbol == '{' || symbol == '}') Emit(QString(QChar(symbol)));
    return;
  }
  // Colour tables, pictures and objects ignore control symbols.
  if (destination != Destination::Text) return;
  switch (symbol) {
    case '\\':
    case '{':
    case '}':
      EmitCharacter(static_cast<char16_t>(symbol));
      return;
    case '~':
      // \~ is a non-breaking space, \- a soft hyphen, \_ a non-breaking hyphen.
      EmitCharacter(u'\u00A0');
      return;
    case '-':
      EmitCharacter(u'\u00AD');
      return;
    case '_':
      EmitCharacter(u'\u2011');
      return;
    case '\n':
      EndParagraph();
      return;  // a backslash before a line end: TextEdit's \par
    default:
      return;
  }
}

// ---- text ----

void RtfParser::OnText(std::string_view text) {
  switch (top().destination) {
    case Destination::ColorTable:
      // Only ";" matters here, and each one commits one entry. "{\colortbl;\red255\green0\blue0;}"
      // gives index 0 the automatic colour and index 1 red.
      for (const char c : text) {
        if (c == ';') CommitColor();
      }
      return;
    case Destination::Picture:
      picture_->AppendHex(text);
      return;
    case Destination::FontTable:
      for (const char c : text) {
        // Name bytes wait undecoded, and ";" decodes them with the pending font's encoding before
        // the entry is committed. Bytes before any \f are dropped.
        if (c == ';') {
          FlushBytes();
          if (pendingFont_) CommitFont();
        } else if (pendingFont_) {
          pendingBytes_.push_back(c);
        }
      }
      return;
    case Destination::Text:
    case Destination::FieldInstruction:
    case Destination::ShapePropertyName:
      for (const char c : text) {
        if (unicodeSkipLeft_ > 0) {
          --unicodeSkipLeft_;
          continue;
        }
        // Control characters other than tab are not text.
        if (static_cast<uint8_t>(c) >= 0x20 || c == '\t') pendingBytes_.push_back(c);
      }
      return;
    default:
      return;
  }
}

// No flush here, so consecutive \'hh bytes of one multibyte character are decoded together.
void RtfParser::OnHexByte(uint8_t byte) {
  if (unicodeSkipLeft_ > 0) {
    --unicodeSkipLeft_;
    return;
  }
  const Destination destination = top().destination;
  if (destination == Destination::Text || destination == Destination::FieldInstruction ||
      destination == Destination::ShapePropertyName ||
      (destination == Destination::FontTable && pendingFont_)) {
    pendingBytes_.push_back(static_cast<char>(byte));
  }
}

// \bin data bypasses the hex decoding and goes straight into the picture.
void RtfParser::OnBinary(std::string_view bytes) {
  FlushBytes();
  if (unicodeSkipLeft_ > 0) {
    --unicodeSkipLeft_;
    return;
  }
  if (top().destination == Destination::Picture) {
    picture_->data.append(bytes);
    // A dangling hex digit from before the binary run is not paired with later digits.
    picture_->highNibble = -1;
  }
}

// In the font table the pending font's encoding decodes its own name, and a symbol-charset entry
// uses the document code page. Elsewhere the current font's encoding applies; 0 falls back to the
// document code page.
Encoding RtfParser::CurrentEncoding() {
  Encoding encoding = 0;
  if (top().destination == Destination::FontTable) {
    if (pendingFont_ && !pendingFont_->symbolCharset) encoding = pendingFont_->entry.encoding;
  } else if (const FontEntry* font = FontOf(top().character, tables_)) {
    encoding = font->encoding;
  }
  return encoding != 0 ? encoding : documentCodePage_;
}

// Called before anything that could change the decoding state, so each byte run decodes in the
// encoding in force when it was read.
void RtfParser::FlushBytes() {
  if (pendingBytes_.empty()) return;
  QString text;
  decoder_.Decode(CurrentEncoding(), pendingBytes_, text);
  pendingBytes_.clear();
  Emit(text);
}

void RtfParser::EmitUnicode(int32_t value) {
  // \uN is a signed 16-bit number: characters above U+7FFF are written negative. Characters
  // beyond U+FFFF come as two \u words, one per surrogate, which QString joins back.
  char16_t unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
  const Encoding encoding = CurrentEncoding();
  if (IsSymbolEncoding(encoding) && unit >= 0xF020 && unit <= 0xF0FF) {
    // Symbol fonts put their characters in the private-use area at U+F000 + code.
    unit = SymbolCharacter(encoding, static_cast<uint8_t>(unit & 0xFF));
  }
  EmitCharacter(unit);
  unicodeSkipLeft_ = top().unicodeSkip;
}

void RtfParser::Emit(const QString& text) {
  switch (top().destination) {
    case Destination::Text:
      // Hidden text is dropped and not counted, so a SYMBOL field whose result is hidden still
      // shows its character.
      if (top().character.hidden) return;
      assembler_.AppendText(text, CurrentFormat());
      // Each call counts once, whatever the length of the text.
      ++emitted_;
      return;
    case Destination::FontTable:
      if (pendingFont_) pendingFont_->entry.name += text;
      return;
    case Destination::FieldInstruction:
      if (!fields_.empty()) fields_.back().instruction += text;
      return;
    case Destination::ShapePropertyName:
      shapePropertyName_ += text;
      return;
    default:
      return;
  }
}

void RtfParser::EmitPicture(const QImage& image, QSizeF size) {
  if (top().character.hidden) return;
  assembler_.AppendPicture(image, size, CurrentFormat());
  ++emitted_;
  // Lets the following \nonshppict and \shptxt know a picture was already shown.
  if (top().insideShppict) shppictShowedPicture_ = true;
  if (!shapes_.empty()) shapes_.back().showedPicture = true;
}

const QTextCharFormat& RtfParser::CurrentFormat() {
  // Rebuilds only when the character state differs from the one last used. Font and colour table
  // changes clear formatState_ to force a rebuild.
  if (!formatState_ || !(*formatState_ == top().character)) {
    formatState_ = top().character;
    format_ = ToCharFormat(top().character, tables_);
  }
  return format_;
}

const QTextBlockFormat& RtfParser::CurrentBlockFormat() {
  // Paragraphs in the same state share one block format.
  if (!blockState_ || !(*blockState_ == top().paragraph)) {
    blockState_ = top().paragraph;
    blockFormat_ = ToBlockFormat(top().paragraph);
  }
  return blockFormat_;
}

// ---- structure ----

int RtfParser::NestedLevel() const {
  // \nestcell and \nestrow always act at level 2 or deeper, even if the paragraph's depth says
  // less.
  return std::clamp(groups_.back().paragraph.depth, 2, kMaxTableDepth);
}

void RtfParser::EndParagraph() {
  ParaState& paragraph = top().paragraph;
  // The flag is set in the group's paragraph state, so this paragraph's block format asks for a
  // page break before it.
  if (pageBreakPending_) {
    paragraph.pageBreakBefore = true;
    pageBreakPending_ = false;
  }
  // The assembler gets a depth of at most kMaxTableDepth.
  assembler_.EndParagraph(CurrentBlockFormat(), CurrentFormat(),
                          std::min(paragraph.depth, kMaxTableDepth));
}

void RtfParser::PageBreak() {
  // A page break inside a paragraph ends it; the next paragraph starts the new page.
  if (!assembler_.ParagraphIsEmpty()) EndParagraph();
  pageBreakPending_ = true;
}

void RtfParser::CommitFont() {
  // The entry is moved out first, so pendingFont_ is empty even if it is the last entry.
  PendingFont font = std::move(*pendingFont_);
  pendingFont_.reset();
  font.entry.name = FamilyOfFontName(font.entry.name.trimmed());
  if (font.symbolCharset) font.entry.encoding = SymbolEncodingOfFont(font.entry.name);
  // A repeated font number replaces the earlier entry.
  tables_.fonts[font.number] = std::move(font.entry);
  // Formats made with the old table must be rebuilt.
  formatState_.reset();
}

void RtfParser::CommitColor() {
  // An entry without components is the automatic colour (the text colour of the box).
  if (pendingColor_[0] < 0 && pendingColor_[1] < 0 && pendingColor_[2] < 0) {
    tables_.colors.emplace_back();
  } else {
    tables_.colors.emplace_back(QColor(std::max(pendingColor_[0], 0), std::max(pendingColor_[1], 0),
                                       std::max(pendingColor_[2], 0)));
  }
  // Resets the components so the next entry starts with none given.
  pendingColor_ = {-1, -1, -1};
  formatState_.reset();
}

void RtfParser::FinishPicture() {
  // Runs after the owning group is popped, so top() is the surrounding group. The picture is
  // dropped unless that group reads text.
  PictureBeingRead picture = std::move(*picture_);
  picture_.reset();
  if (top().destination != Destination::Text) return;
  const DecodedPicture decoded = DecodePicture(
      picture.properties,
      QByteArray::fromRawData(picture.data.data(), static_cast<qsizetype>(picture.data.size())));
  if (!decoded.image.isNull()) EmitPicture(decoded.image, decoded.size);
}

void RtfParser::FinishField() {
  Field field = std::move(fields_.back());
  fields_.pop_back();
  // A SYMBOL field whose result is empty shows its character itself.
  const QString instruction = field.instruction.trimmed();
  // The symbol is shown only when the field's result added nothing since the field opened. Nested
  // fields end innermost first.
  if (emitted_ == field.emittedAtStart && instruction.startsWith(u"SYMBOL", Qt::CaseInsensitive)) {
    EmitSymbolField(instruction);
  }
}

// "SYMBOL 74 \f "Wingdings" \s 12": character 74 of the font Wingdings, shown as the Unicode
// character it draws, in the format of the text around it.
void RtfParser::EmitSymbolField(const QString& instruction) {
  // words[0] is "SYMBOL"; words[1] is the code, decimal or "0x" hex: "SYMBOL 0x41" gives 65.
  const QStringList words = instruction.split(u' ', Qt::SkipEmptyParts);
  if (words.size() < 2) return;
  bool ok = false;
  const QString codeText = words[1];
  const uint code = codeText.startsWith(u"0x", Qt::CaseInsensitive)
                        ? codeText.mid(2).toUInt(&ok, 16)
                        : codeText.toUInt(&ok, 10);
  // Codes that are not numbers or do not fit one UTF-16 unit show nothing.
  if (!ok || code > 0xFFFF) return;

  QString fontName;
  // The font name is the first quoted text after "\f"; without one, fontName stays empty.
  const qsizetype fontAt = instruction.indexOf(u"\\f", 0, Qt::CaseInsensitive);
  if (fontAt >= 0) {
    const qsizetype open = instruction.indexOf(u'"', fontAt);
    const qsizetype close = open >= 0 ? instruction.indexOf(u'"', open + 1) : -1;
    if (close > open) fontName = instruction.mid(open + 1, close - open - 1);
  }
  const Encoding symbol = SymbolEncodingOfFont(fontName);
  char16_t character = static_cast<char16_t>(code);
  // A code below 256 goes through SymbolCharacter when the font's encoding is anything but
  // kLatin1. Otherwise it is decoded as one byte of the document code page. Codes from 256 up are
  // used as UTF-16 units as they are.
  if (code < 256 && symbol != kLatin1) {
    character = SymbolCharacter(symbol, static_cast<uint8_t>(code));
  } else if (code < 256) {
    QString decoded;
    const char byte = static_cast<char>(code);
    decoder_.Decode(documentCodePage_, std::string_view(&byte, 1), decoded);
    // If decoding yields nothing, the raw code is shown.
    character = decoded.isEmpty() ? character : decoded[0].unicode();
  }
  EmitCharacter(character);
}

}  // namespace

ParsedDocument ParseRtf(std::string_view rtf) {
  // Each call parses with a fresh parser.
  RtfParser parser(rtf);
  std::vector<Block> blocks = parser.Read();
  // The default tab width is returned with the blocks, so the caller can set it wherever tab stops
  // are laid out.
  return {std::move(blocks), parser.defaultTabTwips()};
}

}  // namespace viewer::richtext

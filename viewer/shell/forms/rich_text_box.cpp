#include "viewer/shell/forms/rich_text_box.h"

#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "viewer/shell/richtext/rtf_reader.h"

namespace viewer::forms {
namespace {

// Reads the document at `dos_path` into the empty `document`, which stays empty when there is
// no document to read.
void ReadDocument(const std::string& dos_path, QTextDocument& document) {
  const std::optional<std::string> host = platform::HostPath(dos_path);
  if (!host) return;
  try {
    richtext::ReadRtfFile(QString::fromStdString(*host), document);
  } catch (const richtext::RtfFileError&) {
    document.clear();
  }
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent)
    : Control(parent, Kind::Windowed), editor_(new QTextEdit) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  editor_->setReadOnly(true);
  editor_->setFrameShape(QFrame::NoFrame);
}

// The document is read away from the box and then shown, so that it is laid out once, not
// after every piece the reader adds.
void RichTextBox::SetFileName(const std::string& dos_path) {
  file_name_ = dos_path;
  QTextDocument* shown = editor_->document();
  // The editor's first document belongs to the editor's text control, which deletes it.
  const bool ours = shown->parent() == editor_;
  auto* document = new QTextDocument(editor_);
  document->setDefaultFont(shown->defaultFont());
  ReadDocument(dos_path, *document);
  editor_->setDocument(document);
  if (ours) delete shown;
}

void RichTextBox::SetDefaultFont(const QFont& font) {
  editor_->document()->setDefaultFont(font);
}

void RichTextBox::SetBackColor(const QColor& colour) {
  QPalette palette = editor_->palette();
  palette.setColor(QPalette::Base, colour);
  editor_->setPalette(palette);
}

QString RichTextBox::Text() const {
  return richtext::DocumentText(*editor_->document());
}

}  // namespace viewer::forms

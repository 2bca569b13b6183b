#include "viewer/shell/forms/rich_text_box.h"

#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "viewer/shell/richtext/rtf_reader.h"

namespace viewer::forms {
namespace {

// Reads the document at `dos_path` into `document`; false when there is none to read.
bool ReadDocument(const std::string& dos_path, QTextDocument& document) {
  const std::optional<std::string> host = platform::HostPath(dos_path);
  if (!host) return false;
  try {
    richtext::ReadRtfFile(QString::fromStdString(*host), document);
    return true;
  } catch (const richtext::RtfFileError&) {
    return false;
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

void RichTextBox::SetFileName(const std::string& dos_path) {
  file_name_ = dos_path;
  if (!ReadDocument(dos_path, *editor_->document())) editor_->document()->clear();
  editor_->moveCursor(QTextCursor::Start);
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

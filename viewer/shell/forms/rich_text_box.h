// A box that shows one rich-text document, read with our RTF reader. Setting the file name
// loads that file in place of the content; reading it gives exactly the path last set. A file
// that is missing or cannot be read leaves the box empty. The visitor can read, scroll and
// select, but not edit: nothing is ever saved.
#pragma once

#include <QColor>
#include <QFont>
#include <string>

#include "viewer/shell/forms/control.h"

class QTextEdit;

namespace viewer::forms {

class RichTextBox : public Control {
  Q_OBJECT

 public:
  explicit RichTextBox(QWidget* parent);

  // The DOS path last set.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& dos_path);

  // The font of text whose document sets none.
  void SetDefaultFont(const QFont& font);
  void SetBackColor(const QColor& colour);

  // The text on display, one line per paragraph.
  QString Text() const;

 private:
  QTextEdit* editor_;
  std::string file_name_;
};

}  // namespace viewer::forms

// Form3, the credits: one document in a text box that fills the display below the strip that
// holds "Salir", with the emblem over its lower left corner.
#pragma once

#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/image.h"
#include "viewer/shell/forms/label.h"
#include "viewer/shell/forms/picture_box.h"
#include "viewer/shell/forms/rich_text_box.h"

namespace viewer {

class Program;
struct Module1;

class Form3 : public forms::Form {
  Q_OBJECT

 public:
  explicit Form3(Program& program);

  forms::PictureBox Picture1;
  forms::Image Image1;  // inside Picture1
  forms::RichTextBox RichTextBox1;
  forms::Label Label1;  // "Salir"

 private:
  void Form3_Load();
  void Label1_Click();

  Module1& module1_;
};

}  // namespace viewer

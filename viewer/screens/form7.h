// Form7, the presentation pager: four documents shown one at a time, turned with "Página
// Anterior" and "Página Siguiente". The page on display is the text box's file name.
#pragma once

#include <string>

#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/image.h"
#include "viewer/shell/forms/label.h"
#include "viewer/shell/forms/rich_text_box.h"

namespace viewer {

class Program;
struct Module1;

class Form7 : public forms::Form {
  Q_OBJECT

 public:
  explicit Form7(Program& program);

  forms::RichTextBox RichTextBox1;
  forms::Image Image1;
  forms::Label Label3;  // "Página Siguiente"
  forms::Label Label2;  // "Página Anterior"
  forms::Label Label1;  // "Salir"

 private:
  void Form7_Activate();
  void Label3_Click();
  void Label2_Click();
  void Label1_Click();

  // The path of page 1 to 4.
  std::string Page(int number) const;

  Module1& module1_;
};

}  // namespace viewer

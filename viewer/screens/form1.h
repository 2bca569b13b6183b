// Form1, the title screen: it starts the program (width test, data folder, full-screen title
// picture), shows the emblem for five ticks of its timer and then the menu.
#pragma once

#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/image.h"
#include "viewer/shell/forms/label.h"
#include "viewer/shell/forms/timer.h"

namespace viewer {

class Program;
struct Module1;

class Form1 : public forms::Form {
  Q_OBJECT

 public:
  explicit Form1(Program& program);

  forms::Timer Timer1;
  forms::Label Label5;  // "Presentación"
  forms::Label Label4;  // "Créditos"
  forms::Label Label2;  // "Catálogo"
  forms::Label Label1;  // "Salir"
  forms::Image Image1;

 protected:
  // Closing the title screen's window ends the program, as its "Salir" does.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form1_Load();
  void Form1_Activate();
  void Timer1_Timer();
  void Label2_Click();
  void Label5_Click();
  void Label4_Click();
  void Label1_Click();

  Program& program_;
  Module1& module1_;
};

}  // namespace viewer

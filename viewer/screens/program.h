// The viewer program: its process-wide variables and its four screens. A screen is created the
// first time it is asked for and kept, with its state, until the program ends.
#pragma once

#include <memory>

#include "viewer/screens/module1.h"

namespace viewer {

namespace forms {
class Runtime;
}

class Form1;
class Form2;
class Form3;
class Form7;

class Program {
 public:
  explicit Program(forms::Runtime& runtime);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Loads and shows the start-up screen, the title screen.
  void Start();

  forms::Runtime& runtime;
  Module1 module1;

  Form1& form1();
  Form2& form2();
  Form3& form3();
  Form7& form7();

 private:
  std::unique_ptr<Form1> form1_;
  std::unique_ptr<Form2> form2_;
  std::unique_ptr<Form3> form3_;
  std::unique_ptr<Form7> form7_;
};

}  // namespace viewer

/*
 * Owns the four screens, each made on demand: its accessor constructs it with this Program on the
 * first call and returns the same object afterwards. Start shows only the title screen.
 */
#include "viewer/screens/program.h"

#include "viewer/screens/form1.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/form3.h"
#include "viewer/screens/form7.h"

namespace viewer {
namespace {

template <typename F>
F& Created(std::unique_ptr<F>& form, Program& program) {
  if (!form) form = std::make_unique<F>(program);
  return *form;
}

}  // namespace

Program::Program(forms::Runtime& runtime) : runtime(runtime) {}

Program::~Program() = default;

void Program::Start() {
  form1().Show();
}

Form1& Program::form1() {
  return Created(form1_, *this);
}

Form2& Program::form2() {
  return Created(form2_, *this);
}

Form3& Program::form3() {
  return Created(form3_, *this);
}

Form7& Program::form7() {
  return Created(form7_, *this);
}

}  // namespace viewer

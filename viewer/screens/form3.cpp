/*
 * Builds the credits screen. Its load handler stretches the form to the display, fits the text box
 * below the 480-high strip holding "Salir", and opens the credits document under DataFolder.
 * "Salir" only hides the form, which Program keeps, so the next showing reuses the same object.
 */
#include "viewer/screens/form3.h"

#include "viewer/screens/emblems.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {

using namespace forms;

Form3::Form3(Program& program)
    : Form(program.runtime),
      Picture1(this),
      Image1(&Picture1),
      RichTextBox1(this),
      Label1(this),
      module1_(program.module1) {
  Design("Créditos", kPaleYellow, 13890, 10125);
  Picture1.Place(120, 7200, 1305, 1785);
  Picture1.SetBackColor(kPaleYellow);
  Image1.Place(240, 240, 795, 1140);
  Image1.SetPicture(DarkEmblem());
  RichTextBox1.Place(0, 480, 1455, 735);
  RichTextBox1.SetBackColor(kPaleYellow);
  Label1.Place(120, 0, 510, 285);
  Label1.setFont(ScreenFont("Arial", 12, kBold | kUnderline));
  Label1.SetForeColor(kMaroon);
  Label1.SetClear(true);
  Label1.SetFits(true);
  Label1.SetCaption("Salir");
  StackFrontToBack({&Picture1, &RichTextBox1, &Label1});

  connect(this, &Form::Load, this, &Form3::Form3_Load);
  connect(&Label1, &Label::Click, this, &Form3::Label1_Click);
}

// The screen covers the display; the document fills it below the top strip.
void Form3::Form3_Load() {
  SetTop(0);
  SetLeft(0);
  SetWidth(runtime_.ScreenWidth());
  SetHeight(runtime_.ScreenHeight());
  // The top is set first because the height is derived from it: a 9000-high form gives the box
  // 8520.
  RichTextBox1.SetTop(480);
  RichTextBox1.SetLeft(0);
  RichTextBox1.SetHeight(Height() - RichTextBox1.Top());
  RichTextBox1.SetWidth(Width());
  RichTextBox1.SetFileName(module1_.DataFolder + "\\creditos\\creditos.rtf");
  RichTextBox1.Refresh();
}

void Form3::Label1_Click() {
  Hide();
}

}  // namespace viewer

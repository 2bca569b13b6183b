/*
 * Lays out the presentation pager and turns its pages. Activation reopens page 1. The forward and
 * back handlers compare the text box's file name with Page(1) to Page(4) and open the neighbouring
 * page. Each re-enables the opposite label and disables its own at the last or first page. Page
 * rebuilds each path from DataFolder on every call.
 */
#include "viewer/screens/form7.h"

#include "viewer/screens/emblems.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using namespace forms;

void LayEntry(Label& label, float left, float top, float width, const QString& caption) {
  label.Place(left, top, width, 285);
  label.setFont(ScreenFont("Arial", 12, kBold | kUnderline));
  label.SetForeColor(kMaroon);
  label.SetClear(true);
  label.SetFits(true);
  label.SetCaption(caption);
}

}  // namespace

Form7::Form7(Program& program)
    : Form(program.runtime),
      RichTextBox1(this),
      Image1(this),
      Label3(this),
      Label2(this),
      Label1(this),
      module1_(program.module1) {
  Design("Presentación", kPaleYellow, 11925, 8565);
  RichTextBox1.Place(1080, 600, 9735, 7215);
  RichTextBox1.SetDefaultFont(ScreenFont("Times New Roman", 9, kBold));
  RichTextBox1.SetBackColor(kPaleYellow);
  Image1.Place(10800, 6960, 1005, 1500);
  Image1.SetPicture(DarkEmblem());
  LayEntry(Label3, 6360, 8040, 1935, "Página Siguiente");
  LayEntry(Label2, 3000, 8040, 1770, "Página Anterior");
  // Back starts disabled because activation opens page 1.
  Label2.SetEnabled(false);
  LayEntry(Label1, 240, 120, 510, "Salir");
  StackFrontToBack({&RichTextBox1, &Image1, &Label3, &Label2, &Label1});

  connect(this, &Form::Activate, this, &Form7::Form7_Activate);
  connect(&Label3, &Label::Click, this, &Form7::Label3_Click);
  connect(&Label2, &Label::Click, this, &Form7::Label2_Click);
  connect(&Label1, &Label::Click, this, &Form7::Label1_Click);
}

std::string Form7::Page(int number) const {
  // With DataFolder "D:\Yesaria", Page(2) gives "D:\Yesaria\Creditos\doc2.rtf".
  return module1_.DataFolder + "\\Creditos\\doc" + std::to_string(number) + ".rtf";
}

void Form7::Form7_Activate() {
  RichTextBox1.SetFileName(Page(1));
}

// Forward: the page after the one on display; none after the fourth.
void Form7::Label3_Click() {
  // The hourglass shows while the next document loads and is restored after every branch,
  // including when nothing changes.
  runtime_.SetMousePointer(kHourglass);
  Label2.SetEnabled(true);
  // Matched as whole path strings: a name equal to no page, or page 4 itself, leaves the display
  // as it is.
  const std::string shown = RichTextBox1.FileName();
  if (shown == Page(1)) {
    RichTextBox1.SetFileName(Page(2));
  } else if (shown == Page(2)) {
    RichTextBox1.SetFileName(Page(3));
  } else if (shown == Page(3)) {
    RichTextBox1.SetFileName(Page(4));
    // At page 4 Forward is disabled until Back enables it again.
    Label3.SetEnabled(false);
  }
  runtime_.SetMousePointer(kDefaultPointer);
}

// Back: the page before the one on display; none before the first.
void Form7::Label2_Click() {
  runtime_.SetMousePointer(kHourglass);
  Label3.SetEnabled(true);
  const std::string shown = RichTextBox1.FileName();
  if (shown == Page(4)) {
    RichTextBox1.SetFileName(Page(3));
  } else if (shown == Page(3)) {
    RichTextBox1.SetFileName(Page(2));
  } else if (shown == Page(2)) {
    RichTextBox1.SetFileName(Page(1));
    // Reaching page 1 disables Back, as the constructor does.
    Label2.SetEnabled(false);
  }
  runtime_.SetMousePointer(kDefaultPointer);
}

void Form7::Label1_Click() {
  Hide();
}

}  // namespace viewer

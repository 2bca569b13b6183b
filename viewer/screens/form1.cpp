/*
 * Lays out the title screen and handles its events. The load handler writes DataFolder in the
 * shared Module1, which every later picture path reads. The tick count also lives there:
 * activation zeroes it and the timer handler counts it up. The menu labels open the other screens
 * through Program's accessors, and closing the window or "Salir" ends the runtime.
 */
#include "viewer/screens/form1.h"

#include <QCloseEvent>
#include <array>

#include "viewer/screens/form2.h"
#include "viewer/screens/form3.h"
#include "viewer/screens/form7.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/file_system_object.h"
#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/picture.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using namespace forms;

// Where the data folder may be, in the order tried: the spelling asked about and the spelling
// kept in DataFolder when it exists.
struct Candidate {
  const char* tested;
  const char* stored;
};
// The first folder that exists wins and the loop stops, so later drives are not looked at; if none
// exists, DataFolder keeps its empty start value.
constexpr std::array<Candidate, 9> kDataFolderCandidates{{
    {"c:\\Yesaria", "C:\\Yesaria"},
    {"D:\\yesaria", "D:\\Yesaria"},
    {"e:\\yesaria", "E:\\Yesaria"},
    {"f:\\yesaria", "F:\\Yesaria"},
    {"g:\\yesaria", "G:\\Yesaria"},
    {"h:\\yesaria", "h:\\Yesaria"},
    {"i:\\yesaria", "i:\\Yesaria"},
    {"k:\\yesaria", "k:\\Yesaria"},
    {"U:\\yesaria", "u:\\Yesaria"},
}};

constexpr float kNarrowestScreen = 12000;  // 800 pixels

// Each entry is 540 high and starts hidden; the fifth timer tick shows all four together.
void LayMenuEntry(Label& label, float left, float top, float width, const QString& caption) {
  label.Place(left, top, width, 540);
  label.setFont(ScreenFont("Times New Roman", 24, kBold | kUnderline));
  label.SetForeColor(kMaroon);
  label.SetClear(true);
  label.SetFits(true);
  label.SetCaption(caption);
  label.SetVisible(false);
}

}  // namespace

Form1::Form1(Program& program)
    : Form(program.runtime),
      Timer1(this),
      Label5(this),
      Label4(this),
      Label2(this),
      Label1(this),
      Image1(this),
      program_(program),
      module1_(program.module1) {
  Design("Orvalia. Brenmoor", FaceColour(), 11880, 8205);
  Timer1.SetInterval(1000);
  Timer1.SetEnabled(true);
  LayMenuEntry(Label5, 240, 2160, 2640, "Presentación");
  LayMenuEntry(Label4, 240, 3120, 1755, "Créditos");
  LayMenuEntry(Label2, 240, 1200, 1845, "Catálogo");
  LayMenuEntry(Label1, 240, 3960, 990, "Salir");
  Image1.Place(0, 0, 11895, 8535);
  StackFrontToBack({&Label5, &Label4, &Label2, &Label1, &Image1});

  connect(this, &Form::Load, this, &Form1::Form1_Load);
  connect(this, &Form::Activate, this, &Form1::Form1_Activate);
  connect(&Timer1, &Timer::Tick, this, &Form1::Timer1_Timer);
  connect(&Label2, &Label::Click, this, &Form1::Label2_Click);
  connect(&Label5, &Label::Click, this, &Form1::Label5_Click);
  connect(&Label4, &Label::Click, this, &Form1::Label4_Click);
  connect(&Label1, &Label::Click, this, &Form1::Label1_Click);
}

// Start-up: refuse a narrow display, find the data folder, cover the display with the emblem.
void Form1::Form1_Load() {
  // ScreenWidth is compared in the units of kNarrowestScreen; the return keeps the rest of the
  // load from running once End has been called.
  if (runtime_.ScreenWidth() < kNarrowestScreen) {
    runtime_.MsgBox("El programa no se ejecuta en una resolución menor de  800 x 600");
    runtime_.End();
    return;
  }

  const FileSystemObject file_system;
  for (const Candidate& candidate : kDataFolderCandidates) {
    if (file_system.FolderExists(candidate.tested)) {
      module1_.DataFolder = candidate.stored;
      break;
    }
  }

  SetTop(0);
  SetLeft(0);
  SetHeight(runtime_.ScreenHeight());
  SetWidth(runtime_.ScreenWidth());
  // The image is sized from the form after the form has taken the display's size, so it covers the
  // display too.
  Image1.SetHeight(Height());
  Image1.SetWidth(Width());
  Image1.SetTop(0);
  Image1.SetLeft(0);
  Refresh();
  Image1.SetPicture(LoadPicture(module1_.DataFolder + "\\sello.jpg"));
  SetMousePointer(kHourglass);
}

void Form1::Form1_Activate() {
  // Each activation restarts the count, but the timer disables itself after the fifth tick, so
  // later activations only zero it.
  module1_.TickCount = 0;
}

// The intro: on the fifth tick the second picture and the menu replace the emblem.
void Form1::Timer1_Timer() {
  module1_.TickCount++;
  // Equality, not at least five: the timer is disabled in this branch, so it runs once; ticks 1 to
  // 4 change nothing.
  if (module1_.TickCount == 5) {
    Image1.SetPicture(LoadPicture(module1_.DataFolder + "\\sello3.jpg"));
    Label1.SetVisible(true);
    Label2.SetVisible(true);
    Label4.SetVisible(true);
    Label5.SetVisible(true);
    SetMousePointer(kDefaultPointer);
    Timer1.SetEnabled(false);
  }
}

void Form1::Label2_Click() {
  // Program builds Form2 on its first request and reuses it, so later clicks show the same screen.
  program_.form2().Show();
}

void Form1::Label5_Click() {
  program_.form7().Show();
}

void Form1::Label4_Click() {
  program_.form3().Show();
}

void Form1::Label1_Click() {
  runtime_.End();
}

void Form1::closeEvent(QCloseEvent* event) {
  event->accept();
  runtime_.End();
}

}  // namespace viewer

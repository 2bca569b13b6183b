// The program-wide services of the forms runtime: the display (its size in twips and the
// pointer shown over every window), message boxes, ending the program, and which screen is the
// active one.
//
// Activation belongs to the runtime, not to the window system: a screen becomes active when it
// is shown, when the visitor clicks into it, or when the screen in front of it is hidden. Each
// time a screen becomes active coming from another screen of the program, it raises Activate.
// Focus leaving for another program and coming back raises nothing, so the screens behave the
// same under a window manager, under Xvfb and offscreen.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace viewer::forms {

class Form;

class Runtime : public QObject {
  Q_OBJECT

 public:
  Runtime();
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The display's size in twips: the primary screen's, unless a size was set.
  float ScreenWidth() const;
  float ScreenHeight() const;
  // Fixes the size the program sees (tests, or a display smaller than the monitor).
  void SetScreenSize(float width, float height);

  // The pointer over all the program's windows: 0 the default, 11 the hourglass.
  int MousePointer() const { return pointer_; }
  void SetMousePointer(int pointer);

  // A message box with `text`, an OK button and the program's name as caption; returns when
  // the visitor has dismissed it.
  void MsgBox(const QString& text);

  // Ends the program: the event loop stops, and once this returns the screens' handlers must
  // do nothing more. Before the loop has started, main() sees Ended() and does not start it.
  void End();
  bool Ended() const { return ended_; }

  // The active screen, or nullptr when none is shown.
  Form* ActiveForm() const { return active_; }

 private:
  friend class Form;

  // Called by Form: a screen was shown (or clicked) and comes to the front.
  void BringToFront(Form& form);
  // Called by Form: a screen was hidden or destroyed.
  void Forget(Form& form);

  bool eventFilter(QObject* watched, QEvent* event) override;

  std::optional<std::pair<float, float>> screen_size_;
  int pointer_ = 0;
  bool ended_ = false;
  std::vector<Form*> shown_;  // the screens on display, the front one last
  Form* active_ = nullptr;
};

}  // namespace viewer::forms

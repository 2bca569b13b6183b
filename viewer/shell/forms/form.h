// A screen of the program: a top-level window placed and sized in twips.
//
// Show loads the screen the first time (raising Load), shows it modeless and brings it to the
// front, raising Activate when it was not already the active screen. Hide keeps every state;
// the screen in front of the remaining ones becomes active. Width and Height are those of the
// inner area; a screen at Top 0 and Left 0 as large as the display has no frame at all, so it
// covers the display exactly.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "viewer/shell/forms/placement.h"

namespace viewer::forms {

class Runtime;

class Form : public QWidget, public Placement {
  Q_OBJECT

 public:
  explicit Form(Runtime& runtime);
  ~Form() override;

  void Show();
  void Hide();
  bool Loaded() const { return loaded_; }

  // Repaints the screen at once.
  void Refresh() { repaint(); }

  // 0 the default pointer, 11 the hourglass, over this screen.
  int MousePointer() const { return pointer_; }
  void SetMousePointer(int pointer);

 signals:
  void Load();
  void Activate();

 protected:
  // The screen's design: its caption, its background and the size of its inner area, centred on
  // the display until a handler places it.
  void Design(const QString& caption, const QColor& background, float width, float height);

  // The window's close button hides the screen, as its own exit entry does.
  void closeEvent(QCloseEvent* event) override;

  Runtime& runtime_;

 private:
  void Layout() override;

  bool loaded_ = false;
  int pointer_ = 0;
};

}  // namespace viewer::forms

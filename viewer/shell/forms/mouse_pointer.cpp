/*
 * Maps a pointer number to one widget's cursor: only the hourglass differs from the default.
 */
#include "viewer/shell/forms/mouse_pointer.h"

#include <QWidget>

namespace viewer::forms {

void ShowPointer(QWidget& widget, int pointer) {
  if (pointer == kHourglass) {
    widget.setCursor(Qt::WaitCursor);
  } else {
    widget.unsetCursor();
  }
}

}  // namespace viewer::forms

// Mouse pointers, by the numbers the screens set: 0 the default, 11 the hourglass.
#pragma once

class QWidget;

namespace viewer::forms {

inline constexpr int kDefaultPointer = 0;
inline constexpr int kHourglass = 11;

// Shows `pointer` over the widget (the hourglass as Qt's wait cursor; any other number as the
// default arrow).
void ShowPointer(QWidget& widget, int pointer);

}  // namespace viewer::forms

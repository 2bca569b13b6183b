// Twips, the unit of every place and size the screens use: 1440 to the inch, so 15 to the
// logical pixel at 96 dots per inch. Places are kept in twips (single precision) and turned
// into whole pixels only when a widget is laid out.
#pragma once

#include <cmath>

namespace viewer::forms {

inline constexpr float kTwipsPerPixel = 15.0f;

inline int ToPixels(float twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float ToTwips(int pixels) {
  return static_cast<float>(pixels) * kTwipsPerPixel;
}

}  // namespace viewer::forms

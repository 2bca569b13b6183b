/*
 * Scales a picture so its longer side spans the square frame, keeps its proportion, and centres it
 * from the frame's corner.
 */
#include "viewer/catalogue/frame_fit.h"

namespace viewer {

FramePlace FitInFrame(float width, float height) {
  FramePlace place{};
  if (height > width) {
    place.height = kFrameSide;
    place.width = (kFrameSide / height) * width;
  } else {
    place.width = kFrameSide;
    place.height = (kFrameSide / width) * height;
  }
  place.top = (kFrameSide - place.height) / 2 + kFrameTop;
  place.left = (kFrameSide - place.width) / 2 + kFrameLeft;
  return place;
}

}  // namespace viewer

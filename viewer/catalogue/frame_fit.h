// The square frame in which the catalogue screen shows a piece's photograph, and where a picture
// goes in it. Twips of the catalogue screen, single precision.
#pragma once

namespace viewer {

inline constexpr float kFrameLeft = 4320;
inline constexpr float kFrameTop = 0;
inline constexpr float kFrameSide = 7440;

struct FramePlace {
  float left, top, width, height;
};

// The place of a picture whose natural size is `width` by `height` twips: its longer side fills
// the frame (the width, for a square picture), the other keeps the picture's proportion, and the
// picture is centred in the square. The factor is computed first, in single precision:
// 3000 x 2000 is shown 7440 x 4960 at left 4320, top 1240.
FramePlace FitInFrame(float width, float height);

}  // namespace viewer

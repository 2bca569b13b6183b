// Where a screen or control stands and how large it is, in twips. The values read back exactly
// as they were set; each change lays the holder's widget out again.
#pragma once

namespace viewer::forms {

class Placement {
 public:
  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float left) { Place(left, top_, width_, height_); }
  void SetTop(float top) { Place(left_, top, width_, height_); }
  void SetWidth(float width) { Place(left_, top_, width, height_); }
  void SetHeight(float height) { Place(left_, top_, width_, height); }
  void Place(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Layout();
  }

 protected:
  ~Placement() = default;
  // Moves and sizes the holder's widget to the placement.
  virtual void Layout() = 0;

 private:
  float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace viewer::forms

// The base of every visible control: a widget placed in twips inside its screen or container.
// The place and size read back exactly as they were set; the widget itself is laid out on the
// nearest whole pixels.
#pragma once

#include <QWidget>
#include <vector>

#include "viewer/shell/forms/placement.h"

namespace viewer::forms {

class Control : public QWidget, public Placement {
  Q_OBJECT

 public:
  // Windowed controls (picture boxes, rich-text boxes, the tree view) are always drawn over the
  // light-weight ones (labels, images, shapes), whatever their place in the stacking order.
  enum class Kind { LightWeight, Windowed };

  Control(QWidget* parent, Kind kind);

  Kind ControlKind() const { return kind_; }

  // The control's own setting, whether or not its screen is on display.
  bool Visible() const { return !isHidden(); }
  void SetVisible(bool visible) { setVisible(visible); }
  bool Enabled() const { return !testAttribute(Qt::WA_Disabled); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }

  // Repaints the control at once.
  void Refresh() { repaint(); }

 private:
  void Layout() override;

  Kind kind_;
};

// Stacks sibling controls, listed from front to back: each is drawn over every one listed after
// it, and the windowed ones over all the light-weight ones.
void StackFrontToBack(const std::vector<Control*>& front_to_back);

}  // namespace viewer::forms

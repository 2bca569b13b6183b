// The user-interface service for programs with a display: Qt message boxes.
#pragma once

#include "platform/user_interface.h"

namespace platform {

class QtUi : public UserInterface {
 public:
  // A modal box with the text, an OK button, the caption and the icon; returns when dismissed.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

}  // namespace platform

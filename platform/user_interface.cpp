#include "platform/user_interface.h"

#include <cstdio>

namespace platform {
namespace {

ConsoleUi console_ui;
UserInterface* installed_ui = nullptr;

}  // namespace

UserInterface& Ui() {
  return installed_ui ? *installed_ui : console_ui;
}

void InstallUi(UserInterface* ui) {
  installed_ui = ui;
}

void ConsoleUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
  if (caption.empty()) {
    std::fprintf(stderr, "%s\n", text.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
}

void RecordingUi::ShowMessage(const std::string& text, const std::string& caption,
                              MessageIcon icon) {
  messages.push_back({text, caption, icon});
}

ScopedUi::ScopedUi(UserInterface& ui) : previous_(installed_ui) {
  installed_ui = &ui;
}

ScopedUi::~ScopedUi() {
  installed_ui = previous_;
}

}  // namespace platform

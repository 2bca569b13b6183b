// The user-interface service for programs with a display: Qt message boxes, question boxes and
// file and folder dialogs.
#pragma once

#include <QStringList>
#include <optional>

#include "platform/user_interface.h"

namespace platform {

class QtUi : public UserInterface {
 public:
  // A modal box with the text, an OK button, the caption and the icon; returns when dismissed.
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // A modal box with the text, the caption, the icon and the buttons; closing it without a
  // button counts as Cancel where there is one, else as No.
  MessageResult Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                    MessageButtons buttons) override;
  // A file dialog over the host's files; the chosen file must lie on a drive.
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                      const std::string& initial_folder) override;
  // A folder dialog with a button that creates a new folder; a typed folder that does not
  // exist is refused with a message, and the dialog stays open.
  std::optional<std::string> PickFolder(const std::string& caption,
                                        const std::string& start_folder) override;
  // The application's override cursor: the wait cursor while busy, none otherwise.
  void SetBusyCursor(bool busy) override;
  // Processes the pending events of the application's event loop.
  void ProcessMessages() override;
};

// The Qt name filters of a filter in the class library's form: "Zip Files (*.ZIP)|*.zip|All
// Files (*.*)|*.*" gives "Zip Files (*.zip)" and "All Files (*)" ("*.*" means every file, also
// one without a dot, as on Windows).
QStringList NameFilters(const std::string& filter);

// Installs the Qt service for the lifetime of this object when a display is present
// (DisplayPresent()); otherwise the console service stays in force. Needs a QApplication.
class DesktopUi {
 public:
  DesktopUi();

 private:
  QtUi qt_;
  std::optional<ScopedUi> scope_;
};

}  // namespace platform

// The user-interface service behind every message box and dialog of the programs. One service
// is installed per process: the console one by default, a Qt one where a display is present,
// a recording one in tests.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A message box with an OK button; returns when it is dismissed.
  virtual void ShowMessage(const std::string& text, const std::string& caption,
                           MessageIcon icon) = 0;
};

// The service in force; the console one until another is installed.
UserInterface& Ui();

// Installs `ui` as the service in force (nullptr goes back to the console one). The caller
// keeps ownership and keeps it alive while it is installed.
void InstallUi(UserInterface* ui);

// Writes messages to stderr as "caption: text".
class ConsoleUi : public UserInterface {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

// Keeps every message for tests to inspect.
class RecordingUi : public UserInterface {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

  std::vector<Message> messages;
};

// Installs a service for the lifetime of this object, then puts the previous one back.
class ScopedUi {
 public:
  explicit ScopedUi(UserInterface& ui);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UserInterface* previous_;
};

}  // namespace platform

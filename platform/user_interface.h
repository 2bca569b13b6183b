// The user-interface service behind every message box and dialog of the programs. One service
// is installed per process: the console one by default, a Qt one where a display is present,
// a recording one in tests.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

// The buttons of a question box, and the one that was chosen.
enum class MessageButtons { OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

// The answer a question gets when nobody can be asked: Cancel where there is one, else No, so
// nothing is replaced, overwritten or started on a guess.
MessageResult SafeAnswer(MessageButtons buttons);

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A message box with an OK button; returns when it is dismissed.
  virtual void ShowMessage(const std::string& text, const std::string& caption,
                           MessageIcon icon) = 0;

  // A question box with `buttons`; the button chosen. Without a way to ask (the base service):
  // SafeAnswer(buttons).
  virtual MessageResult Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                            MessageButtons buttons);

  // A file-open dialog titled `title` over `filter`, in the class library's form
  // "Zip Files (*.ZIP)|*.zip|All Files (*.*)|*.*" (pairs of description and ";"-separated
  // patterns), starting in the DOS folder `initial_folder`. The chosen file as a DOS path;
  // nothing when cancelled (always, in the base service).
  virtual std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                              const std::string& initial_folder);

  // A folder picker starting in the DOS folder `start_folder`, where a new folder may be
  // created (after a confirmation prompt). The chosen folder as a DOS path; nothing when
  // cancelled (always, in the base service).
  virtual std::optional<std::string> PickFolder(const std::string& caption,
                                                const std::string& start_folder);

  // Shows the busy (hourglass) mouse pointer, or the default one again, during long work.
  // Nothing in the base service, which has no pointer.
  virtual void SetBusyCursor(bool busy);

  // Lets pending window events through during long work, so that windows stay responsive.
  // Nothing in the base service, which has no windows.
  virtual void ProcessMessages();
};

// True when a graphical display is present (DISPLAY or WAYLAND_DISPLAY is set), so the Qt
// service (platform/qt/) is the one to install.
bool DisplayPresent();

// The service in force; the console one until another is installed.
UserInterface& Ui();

// Installs `ui` as the service in force (nullptr goes back to the console one). The caller
// keeps ownership and keeps it alive while it is installed.
void InstallUi(UserInterface* ui);

// Writes messages to stderr as "caption: text". Questions and dialogs are prompts on the
// terminal; where the input is no terminal, questions get their safe answer and dialogs are
// cancelled.
class ConsoleUi : public UserInterface {
 public:
  // Prompts go to `out` and answers come from `in`.
  explicit ConsoleUi(std::FILE* in = stdin, std::FILE* out = stderr) : in_(in), out_(out) {}

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  MessageResult Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                    MessageButtons buttons) override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                      const std::string& initial_folder) override;
  std::optional<std::string> PickFolder(const std::string& caption,
                                        const std::string& start_folder) override;

 private:
  // One line typed at the terminal; nothing at the end of the input or without a terminal.
  std::optional<std::string> Prompt(const std::string& prompt);

  std::FILE* in_;
  std::FILE* out_;
};

// Keeps every message, question and dialog for tests to inspect, and answers from the queues
// the test fills (the safe answer, or a cancelled dialog, once a queue is empty).
class RecordingUi : public UserInterface {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
  };
  struct Question {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
  };
  struct Dialog {
    std::string title;   // or caption
    std::string filter;  // empty for a folder picker
    std::string folder;  // where it started
  };

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
  MessageResult Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                    MessageButtons buttons) override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter,
                                      const std::string& initial_folder) override;
  std::optional<std::string> PickFolder(const std::string& caption,
                                        const std::string& start_folder) override;

  std::vector<Message> messages;
  std::vector<Question> questions;
  std::vector<Dialog> dialogs;
  std::deque<MessageResult> answers;
  std::deque<std::optional<std::string>> chosen_paths;  // for file and folder dialogs alike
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

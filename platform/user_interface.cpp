/*
 * Implements the process-wide user-interface service. Ui() gives the installed service, or a
 * console one kept here while none is installed, and InstallUi and ScopedUi swap the shared
 * pointer that decides between them. The base UserInterface answers every question with SafeAnswer
 * and cancels every dialog. ConsoleUi turns each question, file or folder request into one prompt
 * line and reads the reply from its input stream. RecordingUi logs every call and answers from
 * queues that a test fills.
 */
#include "platform/user_interface.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"

namespace platform {
namespace {

// The fallback service, built with stdin and stderr; Ui() returns it whenever installed_ui is
// null.
ConsoleUi console_ui;
// Not owned. ScopedUi saves and restores this pointer, so nested scopes must end in reverse order
// of their creation.
UserInterface* installed_ui = nullptr;

// Of the three button sets only YesNo lacks Cancel; SafeAnswer and ButtonTyped both rely on this.
bool HasCancel(MessageButtons buttons) {
  return buttons != MessageButtons::YesNo;
}

std::string Choices(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
      return "[o]k/[c]ancel";
    case MessageButtons::YesNo:
      return "[y]es/[n]o";
    case MessageButtons::YesNoCancel:
      return "[y]es/[n]o/[c]ancel";
  }
  // Reached only for a value outside the three enumerators; the prompt then lists no choices.
  return "";
}

// The button a typed answer names, by its first letter; nothing for any other answer.
std::optional<MessageResult> ButtonTyped(const std::string& answer, MessageButtons buttons) {
  // Setting bit 0x20 lowercases an ASCII capital, so "Yes", "y" and "YUP" all choose Yes. An empty
  // answer gives '\0', which matches no button, so Ask prompts again.
  char first = answer.empty() ? '\0' : static_cast<char>(answer[0] | 0x20);
  bool yes_no = buttons != MessageButtons::OkCancel;
  if (first == 'y' && yes_no) return MessageResult::Yes;
  if (first == 'n' && yes_no) return MessageResult::No;
  if (first == 'o' && !yes_no) return MessageResult::Ok;
  if (first == 'c' && HasCancel(buttons)) return MessageResult::Cancel;
  return std::nullopt;
}

// A name typed without a drive or root is taken inside `folder`.
std::string InFolder(const std::string& typed, const std::string& folder) {
  // typed is never empty here, because both callers return before calling this on an empty answer.
  if (folder.empty() || !ExtractFileDrive(typed).empty() || typed[0] == '\\' || typed[0] == '/') {
    return typed;
  }
  // Example: folder "C:\DATA" and typed "a.zip" give "C:\DATA\a.zip"; a folder that already ends
  // in a backslash gets no second one.
  return folder.back() == '\\' ? folder + typed : folder + "\\" + typed;
}

template <typename T>
T TakeFront(std::deque<T>& queue, T otherwise) {
  if (queue.empty()) return otherwise;
  T front = queue.front();
  queue.pop_front();
  return front;
}

}  // namespace

MessageResult SafeAnswer(MessageButtons buttons) {
  return HasCancel(buttons) ? MessageResult::Cancel : MessageResult::No;
}

MessageResult UserInterface::Ask(const std::string&, const std::string&, MessageIcon,
                                 MessageButtons buttons) {
  return SafeAnswer(buttons);
}

std::optional<std::string> UserInterface::OpenFile(const std::string&, const std::string&,
                                                   const std::string&) {
  return std::nullopt;
}

std::optional<std::string> UserInterface::PickFolder(const std::string&, const std::string&) {
  return std::nullopt;
}

void UserInterface::SetBusyCursor(bool) {}

void UserInterface::ProcessMessages() {}

bool DisplayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

UserInterface& Ui() {
  return installed_ui ? *installed_ui : console_ui;
}

void InstallUi(UserInterface* ui) {
  installed_ui = ui;
}

void ConsoleUi::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
  if (caption.empty()) {
    std::fprintf(out_, "%s\n", text.c_str());
  } else {
    std::fprintf(out_, "%s: %s\n", caption.c_str(), text.c_str());
  }
  std::fflush(out_);
}

std::optional<std::string> ConsoleUi::Prompt(const std::string& prompt) {
  // Without a terminal on the input nothing is printed and nothing is read, so redirected input
  // never answers a question.
  if (!isatty(fileno(in_))) return std::nullopt;
  std::fprintf(out_, "%s", prompt.c_str());
  std::fflush(out_);
  std::string line;
  // Carriage returns are dropped, so a CRLF line reads the same. End of input before a newline
  // discards the partial line and counts as no answer.
  for (int c = std::fgetc(in_); c != '\n'; c = std::fgetc(in_)) {
    if (c == EOF) return std::nullopt;
    if (c != '\r') line += static_cast<char>(c);
  }
  return line;
}

MessageResult ConsoleUi::Ask(const std::string& text, const std::string& caption, MessageIcon,
                             MessageButtons buttons) {
  // Example: caption "Setup", text "Overwrite?" and YesNo give "Setup: Overwrite? [y]es/[n]o ".
  std::string prompt =
      (caption.empty() ? "" : caption + ": ") + text + " " + Choices(buttons) + " ";
  // Repeats until a valid letter is typed; only a missing answer leaves the loop, with the safe
  // answer.
  for (;;) {
    auto answer = Prompt(prompt);
    if (!answer) return SafeAnswer(buttons);
    if (auto button = ButtonTyped(*answer, buttons)) return *button;
  }
}

std::optional<std::string> ConsoleUi::OpenFile(const std::string& title, const std::string& filter,
                                               const std::string& initial_folder) {
  auto typed = Prompt(title + " (" + filter + ") in " + initial_folder + ", empty to cancel: ");
  if (!typed || typed->empty()) return std::nullopt;
  return InFolder(*typed, initial_folder);
}

std::optional<std::string> ConsoleUi::PickFolder(const std::string& caption,
                                                 const std::string& start_folder) {
  auto typed = Prompt(caption + " (from " + start_folder + "), empty to cancel: ");
  if (!typed || typed->empty()) return std::nullopt;
  std::string folder = InFolder(*typed, start_folder);
  // An existing folder is returned at once. A missing one is created only after a Yes to this
  // object's own Ask. A No, an unanswerable prompt or a failed ForceDirectories cancels the pick.
  if (FolderExists(folder)) return folder;
  if (Ask("Create the folder " + folder + "?", caption, MessageIcon::Question,
          MessageButtons::YesNo) != MessageResult::Yes ||
      !ForceDirectories(folder)) {
    return std::nullopt;
  }
  return folder;
}

void RecordingUi::ShowMessage(const std::string& text, const std::string& caption,
                              MessageIcon icon) {
  messages.push_back({text, caption, icon});
}

MessageResult RecordingUi::Ask(const std::string& text, const std::string& caption,
                               MessageIcon icon, MessageButtons buttons) {
  questions.push_back({text, caption, icon, buttons});
  return TakeFront(answers, SafeAnswer(buttons));
}

std::optional<std::string> RecordingUi::OpenFile(const std::string& title,
                                                 const std::string& filter,
                                                 const std::string& initial_folder) {
  dialogs.push_back({title, filter, initial_folder});
  return TakeFront(chosen_paths, std::optional<std::string>());
}

std::optional<std::string> RecordingUi::PickFolder(const std::string& caption,
                                                   const std::string& start_folder) {
  // The empty filter is how a test tells a folder picker from a file dialog. Both dialogs draw on
  // chosen_paths, so answers must be queued in call order.
  dialogs.push_back({caption, "", start_folder});
  return TakeFront(chosen_paths, std::optional<std::string>());
}

// The previous pointer may be null, meaning the console service; the destructor restores exactly
// that state.
ScopedUi::ScopedUi(UserInterface& ui) : previous_(installed_ui) {
  installed_ui = &ui;
}

ScopedUi::~ScopedUi() {
  installed_ui = previous_;
}

}  // namespace platform

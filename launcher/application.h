// The application object of the launcher, as the class library gives it to a program made of
// forms: forms are created in order (each one's creation runs its OnCreate handler), Run shows
// the main form once (running its OnShow handler) and then runs the message loop until the
// application is asked to end. Terminate only posts that request: the code that asked runs to
// its end, and the main form is still shown once. An exception that leaves a form's creation or
// its showing is handled by HandleException: OnException when it is assigned, else the standard
// error box.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace launcher {

class TForm {
 public:
  virtual ~TForm() = default;

 protected:
  friend class TApplication;
  // The form's OnCreate and OnShow handlers.
  virtual void DoCreate() {}
  virtual void DoShow() {}
};

class TApplication {
 public:
  // The caption of the error box: the program file's name without its extension.
  std::string Title;

  // Replaces the standard error box when assigned.
  std::function<void(const std::exception&)> OnException;

  // Creates a form of class T into `reference`; the first form created is the main form. An
  // exception of its OnCreate handler is handled, and creation goes on.
  template <class T>
  void CreateForm(std::unique_ptr<T>& reference) {
    reference = std::make_unique<T>();
    TForm* form = reference.get();
    if (main_form_ == nullptr) main_form_ = form;
    Guarded([form] { form->DoCreate(); });
  }

  // Shows the main form, then runs the message loop while there are windows to serve and the
  // application has not been asked to end.
  void Run();

  // Posts the request to end.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Lets pending window events through.
  void ProcessMessages();

  // OnException, or ShowException.
  void HandleException(const std::exception& e);

  // The standard error box: the message with a full stop appended when it does not end in
  // one, the title as caption, the error icon.
  void ShowException(const std::exception& e);

 private:
  template <class F>
  void Guarded(F&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }

  TForm* main_form_ = nullptr;
  bool terminated_ = false;
};

// The one application object of the program.
extern TApplication Application;

// The text the standard error box shows for a message.
std::string ErrorBoxText(const std::string& message);

}  // namespace launcher

// Self-registration of a component in a child process. A component's DllRegisterServer is code
// from the disc: run inside the caller, a crash would end the caller, a loop would hang it, and
// a call to exit would end it without a word. Here it runs in a child process, a fresh copy of
// the calling program started for this alone, which loads the library, calls the function and
// tells the caller what it returned; the caller waits for it a limited time.
//
// The child is served by the same program file that asks: every program that links this
// service answers such a start before its own main runs (see register_server.cpp).
#pragma once

#include <chrono>
#include <string>

#include "platform/last_error.h"

namespace platform {

struct ServerRegistration {
  enum class Outcome {
    Registered,    // DllRegisterServer returned a success code
    NotLoaded,     // the file is no library of this system, or cannot be read
    NoEntryPoint,  // the library exports no DllRegisterServer
    Failed,        // it was called and failed: `failure` says how
  };
  Outcome outcome = Outcome::Failed;
  std::string failure;  // for Failed: what happened, as a sentence without the full stop
};

// Registers the library at the DOS path `library` in a child process, waiting at most `limit`
// for it (a child still running then is killed). A failure code returned, a crash, an end of
// the process inside the call and a run past the limit are failures; a child that cannot be
// started is one too.
ServerRegistration RegisterServerInChild(const std::string& library,
                                         std::chrono::milliseconds limit);

}  // namespace platform

// The message of the exception an action raises, for tests that check the exact text.
#pragma once

#include <functional>
#include <string>

namespace archive::testing {

// The message of the `Exception` that `action` raises; "no exception" when it raises none.
template <typename Exception>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no exception";
}

}  // namespace archive::testing

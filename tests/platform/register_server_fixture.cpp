// A component for the library-loading tests: its self-registration appends a line to the file
// named by $REGISTER_SERVER_LOG, or misbehaves as $REGISTER_SERVER_ACTION says: "fail" returns a
// failure code, "abort" crashes, "exit" ends the process, "hang" never returns.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
  constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005);
  const char* action = std::getenv("REGISTER_SERVER_ACTION");
  const std::string what = action != nullptr ? action : "";
  if (what == "abort") std::abort();
  if (what == "exit") std::exit(0);
  if (what == "hang") {
    for (;;)
      pause();
  }
  const char* log = std::getenv("REGISTER_SERVER_LOG");
  if (log == nullptr || what == "fail") return E_FAIL;
  std::ofstream(log, std::ios::app) << "registered\n";
  return 0;
}

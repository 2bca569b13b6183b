// A component for the library-loading tests: its self-registration appends a line to the file
// named by $REGISTER_SERVER_LOG.
#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
  const char* log = std::getenv("REGISTER_SERVER_LOG");
  if (log == nullptr) return static_cast<std::int32_t>(0x80004005);  // E_FAIL
  std::ofstream(log, std::ios::app) << "registered\n";
  return 0;
}

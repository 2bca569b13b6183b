// MOLDCAT.DLL, the sample disc's component: a library that the launcher installs into the
// system folder and then registers by calling its DllRegisterServer, as it does for every
// ".DLL" named in "clist.dat". It keeps nothing to register, so it answers S_OK (0).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer() {
  return 0;
}

// extractor: the program the disc starts.
#include <QApplication>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "launcher/application.h"
#include "launcher/main_form.h"
#include "launcher/splash.h"
#include "launcher/start_up.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"

namespace {

// Whether anything follows the program image in the launcher's own file, where mkdisc appends
// the disc's archive. A 64-bit ELF image ends with its section header table; any other file is
// taken to carry something.
bool SomethingAppended(const char* host_path) {
  std::ifstream in(host_path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  unsigned char header[64] = {};
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return true;
  const bool elf64_le = std::memcmp(header,
                                    "\x7f"
                                    "ELF",
                                    4) == 0 &&
                        header[4] == 2 && header[5] == 1;
  if (!elf64_le) return true;
  const auto field = [&](int offset, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | header[offset + i];
    return value;
  };
  const std::uint64_t image_end = field(0x28, 8) + field(0x3C, 2) * field(0x3A, 2);
  return static_cast<std::uint64_t>(size) > image_end;
}

}  // namespace

int main(int argc, char** argv) {
  using launcher::Application;
  // Message boxes and the splash need a display; without one, messages go to stderr.
  std::optional<QApplication> qt;
  std::optional<platform::DesktopUi> message_boxes;
  if (platform::DisplayPresent()) {
    qt.emplace(argc, argv);
    message_boxes.emplace();
  }
  const std::string name = launcher::LauncherFileName();
  Application.Title = name.substr(0, name.rfind('.'));
  if (!SomethingAppended("/proc/self/exe")) {
    platform::Ui().ShowMessage(
        "This launcher carries no archive. mkdisc makes a disc's launcher by appending the "
        "archive of the disc's content to it: mkdisc --launcher extractor --content DIR --out "
        "DISCDIR.",
        Application.Title, platform::MessageIcon::Error);
    return 1;
  }
  Application.CreateForm(launcher::Form1);
  Application.CreateForm(launcher::SPlash);
  Application.Run();
  const bool failed = launcher::Form1->Failed();
  launcher::SPlash.reset();
  launcher::Form1.reset();
  return failed ? 1 : 0;
}

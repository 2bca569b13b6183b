// The second half of the installation pass: the setup programs of a first run, then the start
// of the auxiliary program or of the viewer; and RunProgram, the launcher's one way of
// starting a process.
#include <optional>
#include <string_view>
#include <vector>

#include "launcher/class_library.h"
#include "launcher/main_form.h"
#include "launcher/portable_disc.h"
#include "platform/copy_file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace launcher {
namespace {

// The redistributable setup programs, in the order they run.
constexpr const char* kSetupPrograms[] = {"DOTNETFX.EXE", "MDAC_TYP.EXE", "VBRUN60.EXE",
                                          "VBRUN50.EXE"};
constexpr const char* kFrameworkSetup = "DOTNETFX.EXE";
// The runtime setup programs, removed after the first run.
constexpr const char* kRuntimeSetups[] = {"VBRUN60.EXE", "VBRUN50.EXE"};
// Started in place of the viewer when the archive carries it.
constexpr const char* kAuxiliaryProgram = "dl0012.exe";
constexpr int SW_SHOWNORMAL = 1;

// The folder of an installed .NET Framework; empty when there is none.
std::string FrameworkInstallRoot() {
  platform::TRegistry registry;
  registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
  std::string root;
  if (registry.OpenKeyReadOnly("\\Software\\Microsoft\\.NETFrameWork"))
    root = registry.ReadString("InstallRoot");
  return root;
}

}  // namespace

int RunProgram(const std::string& application_name, bool wait, const std::string& command_line,
               int /*show_state*/, const std::vector<std::string>* environment) {
  if (application_name.size() > kMaxPathText)
    throw ELauncherError("Cannot start " + application_name +
                         ": its path is longer than 255 characters");
  if (command_line.size() > kMaxPathText)
    throw ELauncherError("Cannot start " + application_name +
                         ": its command line is longer than 255 characters");
  platform::PROCESS_INFORMATION process;
  if (!platform::CreateProcessA(application_name, command_line, "", process, environment))
    throw ELauncherError("Failed to excecute program " + application_name + ". Error Code " +
                         std::to_string(platform::GetLastError()));
  int exit_code = 0;
  if (wait && platform::WaitForSingleObject(process.hProcess, platform::INFINITE) !=
                  platform::WAIT_FAILED) {
    platform::DWORD code = 0;
    if (platform::GetExitCodeProcess(process.hProcess, code)) exit_code = static_cast<int>(code);
  }
  platform::CloseHandle(process.hProcess);
  return exit_code;
}

// Every program started from here on starts in the working folder.
void TForm1::StartPrograms() {
  ChDir(WorkDir);
  RunSetupPrograms();
  for (const char* name : kRuntimeSetups)
    DeleteFile(WorkDir + name);
  if (platform::FileExists(WorkDir + kAuxiliaryProgram)) {
    StartAuxiliaryProgram();
  } else {
    StartViewer();
  }
  EndPass();
}

// Only on the first run into the working folder, one after the other, silently; the .NET
// Framework only where none is installed.
void TForm1::RunSetupPrograms() {
  const std::string install_root = FrameworkInstallRoot();
  if (ViewerWasPresent) return;
  for (const char* name : kSetupPrograms) {
    const std::string path = WorkDir + name;
    if (!platform::FileExists(path)) continue;
    if (std::string_view(name) == kFrameworkSetup && !install_root.empty()) continue;
    RunProgram(path, true, path + " /Q", SW_SHOWNORMAL);
  }
}

// The auxiliary program runs from the system folder and is told where the launcher is.
void TForm1::StartAuxiliaryProgram() {
  const std::string installed = SystemDir + "\\" + kAuxiliaryProgram;
  platform::CopyFileA(WorkDir + kAuxiliaryProgram, installed, false);
  DeleteFile(WorkDir + kAuxiliaryProgram);
  RunProgram(installed, false, "\"" + installed + "\" " + ModulePath, SW_SHOWNORMAL);
}

// The viewer gets the launcher's arguments; its extension does not matter, as its path is
// given as the program to run. From a portable disc it also gets the disc's libraries and Qt
// plugins, which it cannot find from the working folder by itself.
void TForm1::StartViewer() {
  const std::string viewer = WorkDir + ExtractFileName(ViewerLine);
  if (!platform::FileExists(viewer)) return;
  const std::optional<std::vector<std::string>> environment = PortableViewerEnvironment();
  RunProgram(viewer, false, Params.empty() ? "" : "\"" + viewer + "\" " + Params, SW_SHOWNORMAL,
             environment ? &*environment : nullptr);
}

}  // namespace launcher

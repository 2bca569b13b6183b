// The first half of the installation pass: the working folder brought up to date from the
// scratch archive, the components of clist.dat installed into the system folder, the working
// folder tidied.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "archive/name_matching.h"
#include "launcher/class_library.h"
#include "launcher/component_list.h"
#include "launcher/component_versions.h"
#include "launcher/main_form.h"
#include "platform/copy_file.h"
#include "platform/date_time.h"
#include "platform/file_attributes.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/streams.h"
#include "platform/system_message.h"
#include "platform/user_interface.h"

namespace launcher {
namespace {

// A working copy older than the entry is replaced; one whose stamp does not convert too.
bool OlderThan(const std::string& path, double entry_date_time) {
  std::optional<uint32_t> stamp = platform::FileDosDateTime(path);
  std::optional<double> date_time = stamp ? platform::DosDateTimeToDateTime(*stamp) : std::nullopt;
  return !date_time || *date_time < entry_date_time;
}

std::string ReadWholeFile(const std::string& path) {
  platform::TFileStream in(path, platform::fmOpenRead | platform::fmShareDenyWrite);
  std::string text(static_cast<size_t>(in.Size()), '\0');
  text.resize(in.Read(text.data(), text.size()));
  return text;
}

}  // namespace

bool TForm1::InstallComponents() {
  ComponentList.clear();
  ViewerWasPresent = false;
  if (!platform::FileExists(WorkDir + kScratchArchive)) {
    EndPass();
    return false;
  }
  ChooseEntries();
  ExtractChosenEntries();
  LoadComponentList();
  InstallListed();
  HideViewer();
  DeleteFile(WorkDir + kComponentListFile);
  return true;
}

// Entries missing from the working folder or newer than their copy there are chosen; the
// viewer always, and finding its copy tells that this is not the first run. The folder is
// listed once: a look-up of each missing name would read the whole folder again.
void TForm1::ChooseEntries() {
  unzipper.SetZipName(WorkDir + kScratchArchive);
  unzipper.ReadDirectory();
  const std::vector<std::string> present = platform::ListFiles(WorkDir + "*");
  const std::unordered_set<std::string> exact(present.begin(), present.end());
  auto exists = [&](const std::string& name) {
    if (exact.contains(name)) return true;
    auto at = std::lower_bound(present.begin(), present.end(), name,
                               [](const std::string& a, const std::string& b) {
                                 return platform::CompareNoCase(a, b) < 0;
                               });
    return at != present.end() && platform::CompareNoCase(*at, name) == 0;
  };
  for (int i = 0; i < unzipper.EntryCount(); ++i) {
    const std::string name = unzipper.EntryName(i);
    const std::string target = WorkDir + name;
    bool found = exists(name);
    if (found && ContainsUpper(name, ".UZY")) {
      ViewerWasPresent = true;
      found = !DeleteFile(target);
    }
    // The name is meant as it is written, wildcard characters and all.
    if (!found || OlderThan(target, unzipper.EntryDateTime(i)))
      unzipper.FilesList.push_back(archive::LiteralPattern(name));
  }
}

void TForm1::ExtractChosenEntries() {
  unzipper.SetDestDir(WorkDir);
  unzipper.RecreateDirs = false;
  unzipper.RetainAttributes = true;
  extraction_failure_.clear();
  unzipper.ExtractSelected();
  if (!extraction_failure_.empty()) throw ELauncherError(extraction_failure_);
  DeleteFile(WorkDir + kScratchArchive);
}

// Without the list nothing could be installed and no viewer started: the launcher ends with
// its error box.
void TForm1::LoadComponentList() {
  const std::string path = WorkDir + kComponentListFile;
  if (!platform::FileExists(path))
    throw ELauncherError("Cannot find the list of components " + path);
  ComponentList = SplitLines(ReadWholeFile(path));
}

// Each line names a file that the archive delivered into the working folder. A line that
// names no such file (empty, with a folder part or "..") or that would make a path longer
// than 255 characters is skipped with a message: it could otherwise reach the working or the
// system folder itself, or a file outside them.
void TForm1::InstallListed() {
  SystemDir = platform::GetSystemDirectoryA();
  if (SystemDir.empty())
    throw ELauncherError("Cannot find the system folder: " +
                         platform::SystemMessage(platform::GetLastError()));
  ViewerLine.clear();
  for (const std::string& line : ComponentList) {
    std::optional<std::string> problem = ComponentNameProblem(line);
    if (!problem && (WorkDir.size() + line.size() > kMaxPathText ||
                     SystemDir.size() + 1 + line.size() > kMaxPathText))
      problem = "makes a path longer than 255 characters";
    if (problem) {
      platform::Ui().ShowMessage(
          "The line \"" + line + "\" of clist.dat was skipped: it " + *problem + ".",
          Application.Title, platform::MessageIcon::Warning);
      continue;
    }
    InstallComponent(line);
  }
}

// A component missing from the system folder is installed; one present there is replaced by
// a higher version, or by a newer file of the same version.
void TForm1::InstallComponent(const std::string& line) {
  if (ContainsUpper(line, ".UZY")) ViewerLine = line;
  const std::string work_path = WorkDir + line;
  const std::string system_path = SystemDir + "\\" + line;
  if (!platform::FileExists(system_path) ||
      ShouldReplace(GetFileVersionText(work_path), GetFileVersionText(system_path),
                    FileStamp(work_path), FileStamp(system_path))) {
    platform::CopyFileA(work_path, system_path, false);
    GrantAccess(system_path);
    RegisterComponentFile(line, system_path);
  }
  if (ViewerLine.empty()) TidyWorkingCopy(line);
}

// Controls, libraries and type libraries listed before the viewer's line are needed only in
// the system folder.
void TForm1::TidyWorkingCopy(const std::string& line) {
  for (const char* type : {".OCX", ".DLL", ".TLB"}) {
    if (ContainsUpper(line, type)) DeleteFile(WorkDir + line);
  }
}

// The viewer's working copy stays for the next start, hidden.
void TForm1::HideViewer() {
  if (ViewerLine.empty()) return;
  const std::string path = WorkDir + ExtractFileName(ViewerLine);
  const platform::DWORD attributes = platform::GetFileAttributesA(path);
  platform::SetFileAttributesA(path, (attributes & 0xFFFF) | platform::FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace launcher

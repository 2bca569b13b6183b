// The first half of the installation pass: the working folder brought up to date from the
// scratch archive, the components of clist.dat installed into the system folder, the working
// folder tidied.
#include <sys/stat.h>

#include <optional>

#include "archive/name_matching.h"
#include "launcher/class_library.h"
#include "launcher/component_list.h"
#include "launcher/component_versions.h"
#include "launcher/folder_names.h"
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

// Entries missing from the working folder or newer than their copy there are chosen, and the
// viewer always; finding its copy tells that this is not the first run. The old viewer stays
// until the extraction has checked its replacement and put it in its place, so a damaged disc
// or a run that ends half-way never leaves the working folder without one.
void TForm1::ChooseEntries() {
  ReadArchiveDirectory();
  const FolderNames present(WorkDir);
  viewer_entries_.clear();
  for (int i = 0; i < unzipper.EntryCount(); ++i) {
    const std::string name = unzipper.EntryName(i);
    const bool found = present.Contains(name);
    if (ContainsUpper(name, ".UZY")) {
      viewer_entries_.push_back(name);
      ViewerWasPresent = ViewerWasPresent || found;
    }
    // The name is meant as it is written, wildcard characters and all.
    if (!found || ContainsUpper(name, ".UZY") ||
        OlderThan(WorkDir + name, unzipper.EntryDateTime(i)))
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
  if (scratch_made_) DeleteFile(WorkDir + kScratchArchive);
}

// Without the list there is nothing to install: the semaphore goes at once and the pass goes on
// with the empty list, so the setup programs of a first run and the auxiliary program still run.
void TForm1::LoadComponentList() {
  const std::string path = WorkDir + kComponentListFile;
  if (!platform::FileExists(path)) {
    EndPass();
    return;
  }
  ComponentList = SplitLines(ReadWholeFile(path));
}

// Each line names a file that the archive delivered into the working folder. An empty line names
// none and is passed over. A line that names no plain file (a folder part, ".", "..", a control
// character) or that would make a path longer than 255 characters is skipped and reported: it
// could otherwise reach the working or the system folder itself, or a file outside them.
void TForm1::InstallListed() {
  SystemDir = platform::GetSystemDirectoryA();
  if (SystemDir.empty())
    throw ELauncherError("Cannot find the system folder: " +
                         platform::SystemMessage(platform::GetLastError()));
  ViewerLine.clear();
  const FolderNames work(WorkDir);
  FolderNames installed(SystemDir + "\\");
  for (const std::string& line : ComponentList) {
    if (line.empty()) continue;
    std::optional<std::string> problem = ComponentNameProblem(line);
    if (!problem && (WorkDir.size() + line.size() > kMaxPathText ||
                     SystemDir.size() + 1 + line.size() > kMaxPathText))
      problem = "makes a path longer than 255 characters";
    if (problem) {
      Failure("The line \"" + EscapeControls(line) + "\" of clist.dat was skipped: it " + *problem +
              ".");
      continue;
    }
    InstallComponent(line, work, installed);
  }
}

// A component missing from the system folder is installed; one present there is replaced by
// a higher version, or by a newer file of the same version. The working copy of one that could
// not be installed stays, whatever its place in the list. A line whose file is in neither
// folder is told at once: the archive does not carry it.
void TForm1::InstallComponent(const std::string& line, const FolderNames& work,
                              FolderNames& installed) {
  if (ContainsUpper(line, ".UZY")) ViewerLine = line;
  const std::string work_path = WorkDir + line;
  const std::string system_path = SystemDir + "\\" + line;
  bool done = true;
  if (!installed.Contains(line)) {
    done = work.Contains(line) ? Install(line, work_path, system_path)
                               : Failure(line + " is not in the working folder " + WorkDir +
                                         ": the archive does not carry it.");
    if (done) installed.Add(line);
  } else if (work.Contains(line) &&
             ShouldReplace(GetFileVersionText(work_path), GetFileVersionText(system_path),
                           FileStamp(work_path), FileStamp(system_path))) {
    done = Install(line, work_path, system_path);
  }
  if (done && ViewerLine.empty()) TidyWorkingCopy(line);
}

// Copies the component into the system folder, opens it to every user and registers it; false,
// with the failure recorded, when it could not be copied or registered.
bool TForm1::Install(const std::string& line, const std::string& work_path,
                     const std::string& system_path) {
  if (!platform::CopyFileA(work_path, system_path, false))
    return Failure(line + " could not be copied to " + system_path + ": " +
                   platform::SystemMessage(platform::GetLastError()));
  // Rights that cannot be set (a volume without access-control lists) leave the file as the copy
  // made it: that is told only when it leaves the file open to changes by everyone. The
  // component serves its user either way.
  if (std::string failure = GrantAccess(system_path); !failure.empty()) {
    struct stat status;
    if (platform::StatHost(system_path, status) && (status.st_mode & S_IWOTH) != 0)
      Failure(line + " can be changed by every user: its access rights could not be set: " +
              ErrorBoxText(failure));
  }
  // A component that failed its registration leaves the system folder again: there it would
  // count as installed, and no later run would register it.
  if (std::string failure = RegisterComponentFile(line, system_path); !failure.empty()) {
    DeleteFile(system_path);
    return Failure(line + " was not registered: " + ErrorBoxText(failure));
  }
  return true;
}

bool TForm1::Failure(const std::string& sentence) {
  install_failures_.push_back(sentence);
  return false;
}

// Components that could not be installed are told in one box once the pass is over, so that
// the viewer is not kept waiting for it; the launcher's exit status then says so as well.
void TForm1::ReportInstallFailures() {
  if (install_failures_.empty()) return;
  failed_ = true;
  std::string text = "Not every component could be installed:";
  constexpr size_t kShown = 20;  // the box stays readable; the count tells the rest
  for (size_t i = 0; i < install_failures_.size() && i < kShown; ++i)
    text += "\n" + install_failures_[i];
  if (install_failures_.size() > kShown)
    text += "\n... and " + std::to_string(install_failures_.size() - kShown) + " more.";
  install_failures_.clear();
  platform::Ui().ShowMessage(text, Application.Title, platform::MessageIcon::Warning);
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

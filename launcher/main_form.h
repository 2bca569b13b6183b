// TForm1, the launcher's main form. It never shows a window: its creation runs the start-up
// (single instance, arguments, working folder, scratch archive, first reading of the archive),
// and its first showing runs the installation pass: the entries that are missing or newer are
// extracted into the working folder, the components of "clist.dat" installed into the system
// folder, the setup programs of a first run started, and then the viewer (or the auxiliary
// program "dl0012.exe").
//
// Every failure ends the launcher: the error box shows the message, the semaphore is released
// (so a launcher waiting for it goes on) and the application is asked to end.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "archive/vcl_unzip.h"
#include "launcher/application.h"
#include "launcher/file_security.h"
#include "launcher/folder_names.h"
#include "platform/exception.h"
#include "platform/handles.h"

namespace launcher {

// A failure of the launcher's own, with the text its error box shows.
class ELauncherError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// The scratch copy of the launcher's file in the working folder, read as the archive.
inline constexpr const char* kScratchArchive = "xduyefda.zip";
inline constexpr const char* kComponentListFile = "clist.dat";
// The longest path or command line the original buffers of 256 characters hold.
inline constexpr size_t kMaxPathText = 255;

// Starts a program without a shell in the launcher's current directory and, when `wait` is
// set, waits for its end and gives its exit code (0 otherwise). `show_state` is the window
// state asked for; programs here choose their own first window. Raises ELauncherError
// "Failed to excecute program NAME. Error Code N" with the Windows error code when it cannot
// start, and refuses a name or command line longer than 255 characters. The program gets
// `environment` (NAME=VALUE entries) or, when that is null, the launcher's own.
int RunProgram(const std::string& application_name, bool wait, const std::string& command_line,
               int show_state, const std::vector<std::string>* environment = nullptr);

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  // Components.
  archive::TVCLUnZip unzipper;
  TNTFileSecurity FS;

  // Start-up state.
  std::string WorkDir;  // the working folder, ending in "\"
  std::string Params;   // the arguments passed on, each after a blank; may gain " /CDROM=..."
  platform::HANDLE SemHandle = nullptr;  // the single-instance semaphore; null when not created
  bool ArchiveCopyFailed = false;        // the scratch copy could not even be started
  std::string ModulePath;                // the launcher's own file, as a DOS path

  // Installation state.
  std::vector<std::string> ComponentList;  // the lines of clist.dat
  std::string SystemDir;                   // the system folder, without a trailing "\"
  std::string ViewerLine;                  // the last line of clist.dat with ".UZY" so far
  bool ViewerWasPresent = false;           // the working folder held the viewer already

  // Handlers.
  void FormCreate();
  void FormShow();
  void ExtractZippedFile();
  void ExtractFiles1Click();
  void unzipperPromptForOverwrite(archive::TVCLUnZip& sender, bool& overwrite_it, int file_index,
                                  std::string& fname);
  void RegTypeLibrary(const std::string& file_name);
  void unzipperBadCRC(archive::TVCLUnZip& sender, uint32_t calc_crc, uint32_t stored_crc,
                      int file_index);
  void unzipperSkippingFile(archive::TVCLUnZip& sender, archive::TSkipReason reason,
                            const std::string& fname, int file_index, bool& retry);

  // The temporary folder, ending in "\"; raises ELauncherError when there is none.
  std::string GetTempFolder();
  // Why EVERYONE's rights on the file could not be set; "" when they were.
  std::string GrantAccess(const std::string& path);
  std::string RegisterComponentFile(const std::string& line, const std::string& installed_path);

  // True once a failure has ended the launcher.
  bool Failed() const { return failed_; }

 private:
  void DoCreate() override { FormCreate(); }
  void DoShow() override { FormShow(); }

  // Start-up steps.
  void TakeSemaphore();
  std::string OwnPath();
  void ChooseWorkDir();
  std::string TemporaryWorkDir(const std::string& own_folder);
  void PrepareUnzipper();
  void ReadArchiveDirectory();

  // The first half of the pass: the working folder and the system folder brought up to date;
  // false when the pass ends there.
  bool InstallComponents();
  void ChooseEntries();
  void ExtractChosenEntries();
  void LoadComponentList();
  void InstallListed();
  void InstallComponent(const std::string& line, const FolderNames& work, FolderNames& installed);
  bool Install(const std::string& line, const std::string& work_path,
               const std::string& system_path);
  // Records a component that could not be installed; false.
  bool Failure(const std::string& sentence);
  void TidyWorkingCopy(const std::string& line);
  void HideViewer();

  // The second half: setup programs and the start of the viewer or the auxiliary program.
  void StartPrograms();
  void RunSetupPrograms();
  void StartAuxiliaryProgram();
  void StartViewer();

  // Releases the semaphore and asks the application to end.
  void EndPass();
  // The application's exception handler: the error box, then the end of the launcher.
  void EndAfterError(const std::exception& e);
  // One box for the components that could not be installed.
  void ReportInstallFailures();

  bool failed_ = false;
  // This run made the scratch archive, and only then deletes it.
  bool scratch_made_ = false;
  // Why an entry of the last extraction run was not written; empty when all were.
  std::string extraction_failure_;
  // The archive's viewer entries, once the pass has chosen what to extract.
  std::vector<std::string> viewer_entries_;
  // One sentence for each component that could not be installed, in list order.
  std::vector<std::string> install_failures_;
};

extern std::unique_ptr<TForm1> Form1;

}  // namespace launcher

// TForm1: the start-up, run while the form is created, and the showing that runs the pass.
#include "launcher/main_form.h"

#include <chrono>
#include <new>

#include "archive/zip_records.h"
#include "launcher/class_library.h"
#include "launcher/disc_signatures.h"
#include "launcher/grant_access.h"
#include "launcher/splash.h"
#include "launcher/start_up.h"
#include "platform/drives.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/register_server.h"
#include "platform/semaphore.h"
#include "platform/streams.h"
#include "platform/system_message.h"
#include "platform/type_library.h"

namespace launcher {

std::unique_ptr<TForm1> Form1;

namespace {

// The unit of the scratch copy.
constexpr size_t kCopyBufferSize = size_t{1} << 20;

// The reader's buffer for the launcher's archive (its own default is 131072).
constexpr int32_t kUnzipBufferSize = 262144;

// How long a component's self-registration may take; it takes moments when it works.
constexpr std::chrono::seconds kRegistrationLimit{30};

void CopyWhole(platform::TStream& source, platform::TStream& target, char* buffer) {
  while (const size_t got = source.Read(buffer, kCopyBufferSize)) {
    if (target.Write(buffer, got) != got) throw platform::EStreamError("Stream write error");
  }
}

}  // namespace

TForm1::TForm1() {
  unzipper.OnPromptForOverwrite = [this](archive::TVCLUnZip& sender, bool& overwrite_it,
                                         int file_index, std::string& fname) {
    unzipperPromptForOverwrite(sender, overwrite_it, file_index, fname);
  };
  unzipper.OnBadCRC = [this](archive::TVCLUnZip& sender, uint32_t calc_crc, uint32_t stored_crc,
                             int file_index) {
    unzipperBadCRC(sender, calc_crc, stored_crc, file_index);
  };
  unzipper.OnSkippingFile = [this](archive::TVCLUnZip& sender, archive::TSkipReason reason,
                                   const std::string& fname, int file_index, bool& retry) {
    unzipperSkippingFile(sender, reason, fname, file_index, retry);
  };
  Application.OnException = [this](const std::exception& e) { EndAfterError(e); };
}

// The semaphore's handle lives as long as the form, as the process's handles do.
TForm1::~TForm1() {
  Application.OnException = nullptr;
  if (SemHandle != nullptr) platform::CloseHandle(SemHandle);
}

void TForm1::FormCreate() {
  TakeSemaphore();
  ModulePath = OwnPath();
  std::vector<std::string> arguments;
  for (int i = 1; i <= platform::ParamCount(); ++i)
    arguments.push_back(platform::ParamStr(i));
  Params = JoinParams(arguments);
  ChooseWorkDir();
  ExtractZippedFile();
  if (ArchiveCopyFailed) {
    Application.Terminate();
  } else {
    PrepareUnzipper();
  }
}

// Launchers of one file name work one after the other: a second one waits here, before it
// touches anything, until the first one's pass releases the semaphore. The lock under the
// semaphore dies with its holder, so a launcher that was killed blocks no one.
// A semaphore that cannot be made (its lock folder is someone else's, or open to others) is an
// error: going on without it would let two launchers work in one folder at once.
void TForm1::TakeSemaphore() {
  const std::string name = SemaphoreName(LauncherFileName());
  SemHandle = platform::CreateSemaphoreA(0, 1, name);
  if (SemHandle == nullptr)
    throw ELauncherError("Cannot create the semaphore " + name + " in " +
                         platform::SemaphoreFolder() + ": " +
                         platform::SystemMessage(platform::GetLastError()));
  if (platform::GetLastError() == platform::ERROR_ALREADY_EXISTS)
    platform::WaitForSingleObject(SemHandle, platform::INFINITE);
}

// The launcher's own DOS path. A malformed drive table raises its own error here.
std::string TForm1::OwnPath() {
  std::string path = platform::GetModuleFileNameA();
  if (path.empty())
    throw ELauncherError("No drive holds the launcher's file " + platform::ModuleHostPath());
  return path;
}

// The launcher's own folder; the temporary folder when told "USETEMP" or when the launcher
// runs from a CD-ROM or removable drive, which then also passes " /CDROM=" and its folder on.
void TForm1::ChooseWorkDir() {
  const std::string own_folder = ExtractFilePath(ModulePath);
  WorkDir = IncludeTrailingBackslash(own_folder);
  if (RemoveUseTemp(Params)) WorkDir = TemporaryWorkDir(own_folder);
  const unsigned type = platform::GetDriveType(platform::ExtractFileDrive(ModulePath) + "\\");
  if (type == platform::DRIVE_CDROM || type == platform::DRIVE_REMOVABLE) {
    WorkDir = TemporaryWorkDir(own_folder);
    Params += " /CDROM=" + own_folder;
  }
}

std::string TForm1::TemporaryWorkDir(const std::string& own_folder) {
  std::string folder = GetTempFolder();
  if (folder == own_folder) folder = "C:\\";
  return IncludeTrailingBackslash(folder);
}

std::string TForm1::GetTempFolder() {
  std::string folder = platform::GetTempPathA();
  // Without it the working folder would be the root of the current drive.
  if (folder.empty())
    throw ELauncherError("Cannot find the temporary folder: " +
                         platform::SystemMessage(platform::GetLastError()));
  return folder;
}

// The scratch archive: a copy of the launcher's own file, at whose end the archive sits. A
// scratch archive that cannot be deleted is used as it stands.
void TForm1::ExtractZippedFile() {
  ArchiveCopyFailed = false;
  const std::string scratch = WorkDir + kScratchArchive;
  // A leftover copy that cannot be deleted is used as it stands.
  if (platform::FileExists(scratch) && !DeleteFile(scratch) && platform::FileExists(scratch))
    return;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
  if (!buffer) {
    Application.Terminate();
    ArchiveCopyFailed = true;
    return;
  }
  platform::TFileStream source(ModulePath, platform::fmOpenRead | platform::fmShareDenyWrite);
  platform::TFileStream target(scratch, platform::fmCreate);
  scratch_made_ = true;
  CopyWhole(source, target, buffer.get());
}

// Reads the directory once; FilesList is empty and DoAll False, so the extraction run writes
// nothing, and the settings stay for the pass.
void TForm1::PrepareUnzipper() {
  const DiscSignatures signatures = DiscSignaturesAtRunTime();
  archive::SetZipSignatures(signatures.central_header, signatures.local_header,
                            signatures.end_record);
  unzipper.SetBufferSize(kUnzipBufferSize);
  ReadArchiveDirectory();
  unzipper.DoAll = false;
  unzipper.SetDestDir(WorkDir);
  unzipper.RecreateDirs = false;
  unzipper.RetainAttributes = true;
  unzipper.ExtractSelected();
}

// The reader rescues what it can of an archive whose directory is damaged by scanning for its
// entries; the disc is damaged all the same, and what the scan finds lacks the entries' file
// attributes, so the launcher says so instead of going on with it.
void TForm1::ReadArchiveDirectory() {
  unzipper.SetZipName(WorkDir + kScratchArchive);
  unzipper.ReadDirectory();
  if (unzipper.DirectoryRebuilt())
    throw ELauncherError("The archive is damaged: its directory cannot be read");
}

void TForm1::FormShow() {
  if (failed_) return;  // an error of the start-up has ended the launcher
  if (TSPlash::Available() && platform::FileExists("wait.bmp")) {
    SPlash->ShowPicture("wait.bmp");
    Application.ProcessMessages();
  }
  ExtractFiles1Click();
}

void TForm1::ExtractFiles1Click() {
  if (InstallComponents()) StartPrograms();
  ReportInstallFailures();
}

// Every existing target is replaced.
void TForm1::unzipperPromptForOverwrite(archive::TVCLUnZip&, bool& overwrite_it, int,
                                        std::string&) {
  overwrite_it = true;
}

// An entry that fails its check or cannot be written would leave the installation incomplete
// without a word: the first such entry is kept, and the pass ends with it after the run.
void TForm1::unzipperBadCRC(archive::TVCLUnZip& sender, uint32_t, uint32_t, int file_index) {
  if (extraction_failure_.empty())
    extraction_failure_ =
        "The archive is damaged: " + sender.EntryName(file_index) + " failed its CRC check";
}

void TForm1::unzipperSkippingFile(archive::TVCLUnZip&, archive::TSkipReason reason,
                                  const std::string& fname, int, bool&) {
  if (extraction_failure_.empty() &&
      (reason == archive::SkipCannotCreate || reason == archive::SkipLeadsOutside))
    extraction_failure_ = "Cannot create file \"" + fname + "\"";
}

void TForm1::RegTypeLibrary(const std::string& file_name) {
  if (!platform::FileExists(file_name)) return;
  platform::TypeLibrary library;
  OleCheck(platform::LoadTypeLib(file_name, library));
  // The library's own documentation gives its help file; its folder is the help folder.
  OleCheck(platform::RegisterTypeLib(library, file_name, ExtractFilePath(library.help_file)));
}

std::string TForm1::GrantAccess(const std::string& path) {
  return launcher::GrantAccess(FS, path);
}

// Type libraries are recorded, controls and libraries register themselves, each in a child
// process with a time limit; a library that cannot be loaded or has no DllRegisterServer is
// passed over. Returns why the registration failed, or "".
std::string TForm1::RegisterComponentFile(const std::string& line,
                                          const std::string& installed_path) {
  if (ContainsUpper(line, ".TLB")) {
    try {
      RegTypeLibrary(installed_path);
    } catch (const EOleSysError& e) {
      return e.Message();
    }
  }
  for (const char* type : {".OCX", ".DLL"}) {
    if (!ContainsUpper(line, type)) continue;
    const platform::ServerRegistration registration =
        platform::RegisterServerInChild(installed_path, kRegistrationLimit);
    if (registration.outcome == platform::ServerRegistration::Outcome::Failed)
      return registration.failure;
  }
  return "";
}

void TForm1::EndPass() {
  platform::ReleaseSemaphore(SemHandle, 1);
  Application.Terminate();
}

// The scratch archive this run made goes (it is a whole copy of the launcher; one it did not make
// may be another launcher's, working in the same folder), the semaphore is released so
// that a waiting launcher goes on, the box tells why, and the launcher ends. A first run that
// failed takes away the viewer it extracted: the viewer's copy is what tells a later run that
// the setup programs have run, and they may not have.
void TForm1::EndAfterError(const std::exception& e) {
  failed_ = true;
  if (scratch_made_) DeleteFile(WorkDir + kScratchArchive);
  if (!ViewerWasPresent) {
    for (const std::string& name : viewer_entries_)
      DeleteFile(WorkDir + name);
  }
  platform::ReleaseSemaphore(SemHandle, 1);
  Application.ShowException(e);
  ReportInstallFailures();
  Application.Terminate();
}

}  // namespace launcher

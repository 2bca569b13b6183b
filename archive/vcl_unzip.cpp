// The component's state: properties and their setters, opening and closing the archive, the
// directory, the disks of a multi-disk set, the queries and the comments. The extraction run
// is in extraction.cpp.
#include "archive/vcl_unzip.h"

#include <sys/stat.h>

#include <cstdio>

#include "archive/errors.h"
#include "archive/helpers.h"
#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/user_interface.h"

namespace archive {

namespace {

// Pairs of a description and its pattern, separated by "|", in the form the file-open dialog of
// SetZipName takes them.
constexpr const char* kZipFilter =
    "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files (*.*)|*.*";

// The modification time of an open file.
timespec ModificationTime(int handle) {
  // The record starts zeroed, so if fstat fails the result is a zero time.
  struct stat info {};
  fstat(handle, &info);
  return info.st_mtim;
}

// Seconds and nanoseconds are both compared, so on a file system that keeps finer times, a file
// rewritten within the same second still counts as changed.
bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A disk number as it appears in part names and disk labels: at least three digits.
std::string DiskNumber(int disk) {
  char text[16];
  // "%03d" pads to three digits: disk 7 gives "007" and disk 12 gives "012", while 1234 stays
  // "1234". Sixteen bytes hold any int.
  std::snprintf(text, sizeof text, "%03d", disk);
  return text;
}

// The folder part of a DOS path, with its separator.
std::string ExtractFilePath(const std::string& path) {
  // The cut is at the last "\" or ":". "C:\zips\a.zip" gives "C:\zips\", "C:a.zip" gives "C:", and
  // "a.zip" gives "".
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// Closes the archive when the scope ends, also through an exception.
class ClosingScope {
 public:
  explicit ClosingScope(std::function<void()> close) : close_(std::move(close)) {}
  // The destructor runs the close, on a normal return and during unwinding alike. Copying is
  // deleted so that it runs only once.
  ~ClosingScope() { close_(); }
  ClosingScope(const ClosingScope&) = delete;
  ClosingScope& operator=(const ClosingScope&) = delete;

 private:
  std::function<void()> close_;
};

}  // namespace

TVCLUnZip::TVCLUnZip() {
  // This is the default handler. Assign may replace it. When it is left empty, SwitchToDisk only
  // accepts the file under its current name.
  OnGetNextDisk = [](TVCLUnZip& sender, int next_disk, std::string& fname) {
    sender.BuiltInGetNextDisk(next_disk, fname);
  };
}

TVCLUnZip::~TVCLUnZip() {
  ClearDirectory();
}

void TVCLUnZip::Assign(const TVCLUnZip& other) {
  zip_name_ = other.zip_name_;
  dest_dir_ = other.dest_dir_;
  root_dir_ = other.root_dir_;
  // The sort mode goes through the setter so that the order reaches the directory, where it shows
  // from the next read.
  SetSortMode(other.SortMode());
  RecreateDirs = other.RecreateDirs;
  OverwriteMode = other.OverwriteMode;
  FilesList = other.FilesList;
  DoAll = other.DoAll;
  IncompleteZipMode = other.IncompleteZipMode;
  KeepZipOpen = other.KeepZipOpen;
  DoProcessMessages = other.DoProcessMessages;
  RetainAttributes = other.RetainAttributes;
  ReplaceReadOnly = other.ReplaceReadOnly;
  OnStartUnZipInfo = other.OnStartUnZipInfo;
  OnFilePercentDone = other.OnFilePercentDone;
  OnTotalPercentDone = other.OnTotalPercentDone;
  OnStartUnZip = other.OnStartUnZip;
  OnEndUnZip = other.OnEndUnZip;
  OnPromptForOverwrite = other.OnPromptForOverwrite;
  OnSkippingFile = other.OnSkippingFile;
  OnBadPassword = other.OnBadPassword;
  OnBadCRC = other.OnBadCRC;
  OnBadSize = other.OnBadSize;
  OnInCompleteZip = other.OnInCompleteZip;
  OnGetNextDisk = other.OnGetNextDisk;
  OnUnZipComplete = other.OnUnZipComplete;
}

// Setters

void TVCLUnZip::SetZipName(std::string value) {
  // Only letter case is ignored, so "C:\A.ZIP" after "c:\a.zip" returns here and keeps the held
  // directory and the open archive.
  if (platform::CompareNoCase(value, zip_name_) == 0) return;
  if (!value.empty() && value.back() == '?') {
    std::string folder = ExtractFilePath(value.substr(0, value.size() - 1));
    // The dialog starts in the folder of the text before the "?", for example "D:\data\" for
    // "D:\data\?". It falls back to "C:\" when that folder is empty or missing.
    if (folder.empty() || !platform::FolderExists(folder)) folder = "C:\\";
    std::optional<std::string> chosen =
        platform::Ui().OpenFile("Open a Zip File", kZipFilter, folder);
    // This throws before zip_name_ changes, so a cancelled dialog leaves the old name and its
    // directory in place.
    if (!chosen) throw EUserCanceled("User canceled setting zip file name.");
    value = *chosen;
  }
  zip_name_ = std::move(value);
  // Any accepted new name closes the archive and forgets the directory, so the next Open reads the
  // new file from scratch.
  DropDirectory();
}

void TVCLUnZip::SetDestDir(std::string value) {
  if (value == "?") {
    const std::string start =
        platform::FolderExists(dest_dir_) ? dest_dir_ : platform::CurrentDir();
    std::optional<std::string> chosen = platform::Ui().PickFolder("Select Directory", start);
    if (!chosen) throw EUserCanceled("User canceled Set Desination Directory");
    value = *chosen;
  }
  // Only one trailing "\" is removed: "C:\out\" becomes "C:\out", and "C:\" becomes "C:".
  if (!value.empty() && value.back() == '\\') value.pop_back();
  dest_dir_ = std::move(value);
}

void TVCLUnZip::SetRootDir(std::string value) {
  // "dir" becomes "dir\". An empty value stays empty, so no prefix is applied.
  if (!value.empty() && value.back() != '\\') value += '\\';
  root_dir_ = std::move(value);
}

// Opening and closing

void TVCLUnZip::Open() {
  // A stream kept open by KeepZipOpen is reused. fmShareDenyWrite blocks other writers while the
  // archive is open.
  if (!archive_) {
    archive_ = std::make_unique<TLFNFileStream>(zip_name_, buffer_size_, FlushFilesOnClose,
                                                platform::fmOpenRead | platform::fmShareDenyWrite);
  }
  const timespec date = ModificationTime(archive_->Handle());
  if (directory_.Entries() && archive_date_ && SameTime(*archive_date_, date)) return;
  archive_date_ = date;
  // This is recorded before the read because SwitchToDisk replaces zip_name_ with the name of each
  // part it opens. BuiltInGetNextDisk later falls back to this name for the last disk.
  last_disk_name_ = zip_name_;
  directory_.Read(*this);
}

void TVCLUnZip::Close(bool always) {
  if (always || !KeepZipOpen) archive_.reset();
}

void TVCLUnZip::DropDirectory() {
  archive_.reset();
  directory_.Clear();
  archive_date_.reset();
}

void TVCLUnZip::ClearDirectory() {
  DropDirectory();
  zip_name_.clear();
}

void TVCLUnZip::ReadDirectory() {
  for (;;) {
    // Each pass sets the busy cursor again, because both catch paths restore it.
    platform::Ui().SetBusyCursor(true);
    try {
      Open();
      break;
    } catch (const EIncompleteZip&) {
      RestoreCursor();
      Close(true);
      // With no handler the read ends quietly, with the archive closed and nothing thrown.
      if (!OnInCompleteZip) return;
      // A handler that leaves the mode as it was would be asked for ever.
      if (!incomplete_mode_changed_) throw;
    } catch (...) {
      // A failure of any other kind also empties zip_name_ (ClearDirectory) before it propagates.
      ClearDirectory();
      RestoreCursor();
      throw;
    }
  }
  // After a successful read, the archive closes unless KeepZipOpen keeps it open.
  Close();
  RestoreCursor();
}

// Services for the directory read

TIncompleteZipMode TVCLUnZip::InCompleteZip() {
  const TIncompleteZipMode before = IncompleteZipMode;
  if (OnInCompleteZip) OnInCompleteZip(*this, IncompleteZipMode);
  // ReadDirectory checks this flag to decide between another pass and rethrowing EIncompleteZip.
  incomplete_mode_changed_ = IncompleteZipMode != before;
  return IncompleteZipMode;
}

void TVCLUnZip::ProcessMessages() {
  if (DoProcessMessages) platform::Ui().ProcessMessages();
}

void TVCLUnZip::RestoreCursor() {
  platform::Ui().SetBusyCursor(false);
}

// Multi-disk sets

void TVCLUnZip::SwitchToDisk(int disk) {
  // The current part is closed before any prompt or file check.
  archive_.reset();
  std::string fname = zip_name_;
  // A removable disk carries its number at the end of its label.
  const auto label_matches = [&] {
    // Only removable-disk sets are checked. The label of the drive at the start of zip_name_ must
    // end in the padded number, so disk 3 needs "003".
    return DiskMode() != RemovableDisks ||
           RightPart(LeftPart(VolumeLabel(LeftPart(zip_name_, 3)), 11), 3) == DiskNumber(disk);
  };
  for (;;) {
    // Without a handler nobody can name another file, so asking again would never end.
    if (!OnGetNextDisk) {
      // With no handler, the current name is taken if the file exists. Otherwise the empty name
      // below ends the change with EUserCanceled.
      if (platform::FileExists(fname)) break;
      fname.clear();
    } else {
      OnGetNextDisk(*this, disk, fname);
    }
    if (fname.empty()) throw EUserCanceled("User canceled loading new disk.");
    // A handler may leave a name whose label or file does not match. The loop then asks it again,
    // until it empties fname.
    if ((!CheckDiskLabels() || label_matches()) && platform::FileExists(fname)) break;
  }
  archive_ = std::make_unique<TLFNFileStream>(fname, buffer_size_, false,
                                              platform::fmOpenRead | platform::fmShareCompat);
  // Disk numbers arrive 1-based, since NumberOfDisks is this_disk + 1, and the directory counts
  // from 0. The last of three disks is therefore current disk 2.
  directory_.SetCurrentDisk(disk - 1);
  // The part's time and name are recorded so that Open, while this part is open, does not read the
  // directory again.
  archive_date_ = ModificationTime(archive_->Handle());
  zip_name_ = std::move(fname);
}

void TVCLUnZip::BuiltInGetNextDisk(int next_disk, std::string& fname) {
  if (DiskMode() == RemovableDisks) {
    RestoreCursor();
    const platform::MessageResult answer = platform::Ui().Ask(
        "Please insert disk " + std::to_string(next_disk) + " of the multi-disk set.", "",
        platform::MessageIcon::None, platform::MessageButtons::OkCancel);
    // Cancel empties fname, which makes SwitchToDisk throw EUserCanceled. OK leaves fname as it
    // was, for the label and existence checks.
    if (answer == platform::MessageResult::Cancel) fname.clear();
    platform::Ui().SetBusyCursor(true);
    return;
  }
  // For example, "D:\set\data.zip" asked for disk 2 becomes "D:\set\data.002".
  fname = ChangeFileExt(fname, "." + DiskNumber(next_disk));
  // In a three-disk set, a missing "data.003" is replaced by the file whose directory was read,
  // such as "data.zip".
  if (!platform::FileExists(fname) && next_disk == NumberOfDisks()) fname = last_disk_name_;
  // Files do not appear by being asked for again: a missing part ends the search.
  if (!platform::FileExists(fname)) fname.clear();
}

// Queries

TZipHeaderInfo& TVCLUnZip::EntryAt(int index) const {
  if (index < 0 || index >= EntryCount()) {
    char message[64];
    std::snprintf(message, sizeof message, "Index %d is out of range", index);
    throw EListError(message);
  }
  // The index counts in the sorted view, not in the order of the archive.
  return *directory_.SortedView()->Entry(index);
}

const TZipHeaderInfo& TVCLUnZip::Entry(int index) const {
  return EntryAt(index);
}

std::string TVCLUnZip::EntryName(int index) const {
  return Entry(index).FileName();
}

double TVCLUnZip::EntryDateTime(int index) const {
  const std::optional<double> value = platform::DosDateTimeToDateTime(Entry(index).date_time);
  return value ? *value : platform::FileTimeToDateTime(std::time(nullptr));
}

std::string TVCLUnZip::FileComment(int index) {
  // The archive is left untouched when the entry has no comment or its comment is already loaded.
  if (!Entry(index).HasComment() || Entry(index).FileComment()) {
    return TextToString(Entry(index).FileComment());
  }
  Open();
  // The archive is closed even if EntryAt or LoadFileComment throws.
  ClosingScope closing([this] { Close(); });
  // Opening may have read the directory afresh.
  TZipHeaderInfo& entry = EntryAt(index);
  // The comment is kept on the entry, so later calls take the branch above.
  if (entry.HasComment() && !entry.FileComment()) LoadFileComment(*archive_, entry);
  return TextToString(entry.FileComment());
}

std::string TVCLUnZip::ZipComment() {
  TEndCentral& end = directory_.EndCentral();
  // The archive is not opened when the comment is already loaded, or when a directory is held and
  // its end record declares no comment.
  if (end.Comment() || (directory_.Entries() && end.comment_length == 0)) {
    return TextToString(end.Comment());
  }
  Open();
  ClosingScope closing([this] { Close(); });
  // This is loaded once and kept in the end record for later calls.
  if (!end.Comment() && end.comment_length > 0) end.LoadComment(*archive_);
  return TextToString(end.Comment());
}

}  // namespace archive

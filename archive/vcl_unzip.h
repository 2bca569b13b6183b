// TVCLUnZip: the archive reader as its users see it. It opens an archive file, reads its
// directory, answers questions about the entries and extracts the selected entries into a
// destination folder, with the overwrite rules, dates and attributes. Everything runs on the
// caller's thread; failures are exceptions (archive/errors.h), and the decisions a user of the
// component may take are events.
//
// Extracted files are written safely: each entry goes to an unnamed file in its destination
// folder and takes the target's name only once its CRC-32 passed and its size is the declared
// one, so a failed or interrupted entry leaves an existing file as it was (archive/output_file.h).
// Every target lies below the destination folder: a path whose final place ("." and ".."
// resolved) is not there, and a symbolic link found on the way, are never followed; the entry
// is skipped with SkipLeadsOutside.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/buffer_stream.h"
#include "archive/directory.h"
#include "archive/host_folders.h"

namespace archive {

class DecodeRun;

// What happens when the target of an entry exists.
enum TUZOverwriteMode : uint8_t { Prompt = 0, Always = 1, Never = 2, ifNewer = 3, ifOlder = 4 };

// Why an entry was given up (2 is not used).
enum TSkipReason : uint8_t {
  SkipBadPassword = 0,
  SkipNotOverwritten = 1,
  SkipCannotCreate = 3,
  SkipLeadsOutside = 4,  // its target is not below the destination folder
};

class TVCLUnZip : private DirectoryOwner {
 public:
  // Events. The component is passed first; FileIndex is always an index into the sorted view.
  using TStartUnZipInfo =
      std::function<void(TVCLUnZip& sender, int num_files, int64_t total_bytes, bool& stop_now)>;
  using TPercentDone = std::function<void(TVCLUnZip& sender, int percent)>;
  using TStartUnZip =
      std::function<void(TVCLUnZip& sender, int file_index, std::string& fname, bool& skip)>;
  using TEndUnZip =
      std::function<void(TVCLUnZip& sender, int file_index, const std::string& fname)>;
  using TPromptForOverwrite = std::function<void(TVCLUnZip& sender, bool& overwrite_it,
                                                 int file_index, std::string& fname)>;
  using TSkippingFile = std::function<void(TVCLUnZip& sender, TSkipReason reason,
                                           const std::string& fname, int file_index, bool& retry)>;
  using TBadPassword =
      std::function<void(TVCLUnZip& sender, int file_index, std::string& new_password)>;
  using TBadCRC = std::function<void(TVCLUnZip& sender, uint32_t calc_crc, uint32_t stored_crc,
                                     int file_index)>;
  using TBadSize = std::function<void(TVCLUnZip& sender, bool longer, int file_index)>;
  using TInCompleteZip = std::function<void(TVCLUnZip& sender, TIncompleteZipMode& mode)>;
  using TGetNextDisk = std::function<void(TVCLUnZip& sender, int next_disk, std::string& fname)>;
  using TUnZipComplete = std::function<void(TVCLUnZip& sender, int file_count)>;

  // The defaults below, an empty selection list, and the built-in OnGetNextDisk handler.
  TVCLUnZip();
  ~TVCLUnZip() override;
  TVCLUnZip(const TVCLUnZip&) = delete;
  TVCLUnZip& operator=(const TVCLUnZip&) = delete;

  // Copies every published property and event handler of `other`; FlushFilesOnClose, the
  // buffer size and the password stay. ZipName is taken as it is, without the setter's effects.
  void Assign(const TVCLUnZip& other);

  // Published properties, in the order a form stores them.

  // Always 221: writing any value stores 221.
  int ThisVersion() const { return kThisVersion; }
  void SetThisVersion(int) {}

  // The archive's DOS path. Setting another name (other than by letter case) forgets the
  // directory and closes the archive; a name ending in "?" asks for the file in a file-open
  // dialog (EUserCanceled when it is cancelled).
  const std::string& ZipName() const override { return zip_name_; }
  virtual void SetZipName(std::string value);

  // The destination folder, kept without a trailing "\"; "?" asks for it in a folder picker
  // (EUserCanceled when it is cancelled).
  const std::string& DestDir() const { return dest_dir_; }
  void SetDestDir(std::string value);

  // A folder prefix removed from stored paths, kept with a trailing "\" (or empty).
  const std::string& RootDir() const { return root_dir_; }
  void SetRootDir(std::string value);

  // The order of the indexed queries; takes effect at the next directory read.
  TZipSortMode SortMode() const { return directory_.SortMode(); }
  void SetSortMode(TZipSortMode mode) { directory_.SetSortMode(mode); }

  bool RecreateDirs = false;  // rebuild the stored folders under DestDir
  TUZOverwriteMode OverwriteMode = Prompt;

  // Patterns of the entries to extract (archive/name_matching.h), one per line. Every
  // extraction run empties it.
  std::vector<std::string> FilesList;

  bool DoAll = false;  // extract every entry, whatever FilesList says
  TIncompleteZipMode IncompleteZipMode = izAssumeMulti;
  bool KeepZipOpen = false;        // keep the archive open between operations
  bool DoProcessMessages = true;   // let window events through during long work
  bool RetainAttributes = true;    // give extracted files the stored attributes
  bool ReplaceReadOnly = false;    // replace targets that are read-only
  bool FlushFilesOnClose = false;  // put each extracted file's data on the disk before it is named

  TStartUnZipInfo OnStartUnZipInfo;
  TPercentDone OnFilePercentDone;
  TPercentDone OnTotalPercentDone;
  TStartUnZip OnStartUnZip;
  TEndUnZip OnEndUnZip;
  TPromptForOverwrite OnPromptForOverwrite;
  TSkippingFile OnSkippingFile;
  TBadPassword OnBadPassword;
  TBadCRC OnBadCRC;
  // An entry whose data decodes to more (`longer`) or fewer bytes than its declared size fails,
  // whatever its CRC says; without this handler OnBadCRC reports it.
  TBadSize OnBadSize;
  TInCompleteZip OnInCompleteZip;
  TGetNextDisk OnGetNextDisk;
  TUnZipComplete OnUnZipComplete;

  // Unpublished settings and state.

  // The buffer size of every file stream the component opens.
  int32_t BufferSize() const override { return buffer_size_; }
  void SetBufferSize(int32_t size) { buffer_size_ = size; }
  // Whether a removable disk's label is compared with the disk number asked for.
  virtual bool CheckDiskLabels() const { return check_disk_labels_; }
  virtual void SetCheckDiskLabels(bool check) { check_disk_labels_ = check; }
  // How the archive is stored; set by the directory read.
  virtual TDiskMode DiskMode() const { return directory_.DiskMode(); }
  virtual void SetDiskMode(TDiskMode mode) { directory_.SetDiskMode(mode); }
  // The disks of the set, from the end record (1 for a single file).
  int NumberOfDisks() const { return directory_.EndCentral().this_disk + 1; }
  // Whether the directory was rebuilt by scanning the local headers (a damaged directory, two
  // entries at one place, or no end record in izAssumeBad mode).
  bool DirectoryRebuilt() const { return directory_.Rebuilt(); }

  // The built-in OnGetNextDisk handler: asks for the disk in a message box when the set is on
  // removable disks; otherwise names the part like base.001, base.002 (the extension replaced by
  // the disk number), the last disk also as the archive whose directory was read, and gives up
  // (empties `fname`) when no such file exists.
  void BuiltInGetNextDisk(int next_disk, std::string& fname);

  // Operations.

  // Reads the directory of ZipName. An incomplete archive ends it quietly without a directory;
  // while OnInCompleteZip is assigned it is asked again after each change of IncompleteZipMode,
  // and a handler that leaves the mode as it was ends the read with EIncompleteZip. Any other
  // failure clears the directory, ZipName included, and propagates.
  void ReadDirectory();

  // Extracts the selected entries (FilesList, or every one with DoAll) into DestDir and returns
  // how many were extracted. The exceptions of reading the directory propagate, as do those
  // that end a run: "Premature end of file reached", "Cant write uncompressed file!", a
  // cancelled disk change, a date that does not convert.
  int ExtractSelected();

  // Runs the selection and decoding of ExtractSelected with every CRC checked but nothing
  // written: no folders, no files, no overwrite decisions. The events fire as in an
  // extraction, with the stored path (Directory + FileName) as FName. Returns how many entries
  // passed.
  int TestSelected();

  // Queries of the sorted view. An index outside 0 ... EntryCount - 1 raises EListError
  // ("Index %d is out of range").
  int EntryCount() const { return directory_.EntryCount(); }
  // The entry's file name, without its folder.
  std::string EntryName(int index) const;
  // The entry's DOS date-time as a date-time value; the current date-time when it does not
  // convert.
  double EntryDateTime(int index) const;
  // Every field of the entry.
  const TZipHeaderInfo& Entry(int index) const;

  // The entry's comment and the archive comment, read from the archive when first asked for
  // and kept; empty when there is none.
  std::string FileComment(int index);
  std::string ZipComment();

 private:
  static constexpr int kThisVersion = 221;

  class ArchiveSource;

  // DirectoryOwner.
  TS_BufferStream& ArchiveStream() override { return *archive_; }
  void SwitchToDisk(int disk) override;
  TIncompleteZipMode InCompleteZip() override;
  void ProcessMessages() override;
  void RestoreCursor() override;
  void ClearDirectory() override;

  // Opens the archive when it is not open and reads its directory unless the one held is still
  // that of the file (same modification time).
  void Open();
  // Closes the archive unless KeepZipOpen says otherwise (or `always`).
  void Close(bool always = false);
  // Forgets the directory and the archive's date and closes the archive.
  void DropDirectory();

  // The extraction run behind ExtractSelected and TestSelected.
  int Run(bool testing);
  // Marks the selected entries; returns the number of files and adds their bytes to the run.
  int Select(DecodeRun& run);
  // One attempt at the entry `index`, writing into `folders` (a test when there are none);
  // true when a new password asks for another attempt.
  bool ExtractEntry(int index, DecodeRun& run, HostFolders* folders, int& count);
  // The folder an entry is extracted to, ending in "\".
  std::string DestinationFolder(const TZipHeaderInfo& entry) const;
  // Whether the target `fname`, found on the host as `target`, is to be written; the prompt may
  // change `fname`.
  bool Overwrite(int index, std::string& fname, const HostFolders::Target& target);
  // Reports a given-up entry and takes its size off the run's bytes to write.
  void Skip(TSkipReason reason, const std::string& fname, int index, DecodeRun& run);
  // The entry's data offset, from its local header (on its disk).
  int64_t DataOffset(const TZipHeaderInfo& entry);
  // Makes the entry's disk the current one and goes to `offset` on it.
  void SeekOnDisk(const TZipHeaderInfo& entry, int64_t offset);
  // The entry at `index` of the sorted view; EListError outside the view.
  TZipHeaderInfo& EntryAt(int index) const;

  std::string zip_name_;
  std::string dest_dir_;
  std::string root_dir_;
  int32_t buffer_size_ = 131072;
  bool check_disk_labels_ = true;
  std::string password_;

  ZipDirectory directory_;
  std::unique_ptr<TLFNFileStream> archive_;
  // The file whose directory was read: the last disk of a multi-disk set.
  std::string last_disk_name_;
  // The archive file's modification time when its directory was read.
  std::optional<timespec> archive_date_;
  // The target of an attempt that failed its CRC check under a wrong password. When a new
  // password extracts the entry again, the decision to write that target stands.
  std::string retry_target_;
  // Whether the last OnInCompleteZip handler changed IncompleteZipMode.
  bool incomplete_mode_changed_ = false;
};

}  // namespace archive

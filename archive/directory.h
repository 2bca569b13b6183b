// The archive directory: the end record, the list of entries read from the central directory
// (or rebuilt from the local headers), and the sorted view that indexed queries address.
//
// The directory belongs to the component that reads the archive (TVCLUnZip). Reading it needs a
// few services of that component, which it reaches through DirectoryOwner: the open archive
// stream, the change to another disk of a multi-disk set, the OnInCompleteZip event, message
// processing during long scans, and the clearing of the whole component when a read fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/buffer_stream.h"
#include "archive/sorted_zip.h"
#include "archive/zip_records.h"

namespace archive {

// What a missing end record is taken to mean.
enum TIncompleteZipMode : uint8_t { izAssumeMulti = 0, izAssumeBad = 1, izAssumeNotAZip = 2 };

// How the archive is stored: one file, or the last disk of a set on removable disks or in
// several files.
enum TDiskMode : uint8_t { SingleFile = 0, RemovableDisks = 1, SpannedFiles = 2 };

class DirectoryOwner {
 public:
  virtual ~DirectoryOwner() = default;

  // The archive's DOS path (ZipName).
  virtual const std::string& ZipName() const = 0;
  // The open archive stream; another one after SwitchToDisk.
  virtual TS_BufferStream& ArchiveStream() = 0;
  // The buffer size of every stream the component opens.
  virtual int32_t BufferSize() const = 0;
  // Opens disk `disk` (numbered from 1) of a multi-disk set as the archive stream and makes it
  // the current disk (ZipDirectory::SetCurrentDisk(disk - 1)); the user may be asked for it.
  virtual void SwitchToDisk(int disk) = 0;
  // Fires OnInCompleteZip when it is assigned and returns IncompleteZipMode, which the handler
  // may have changed.
  virtual TIncompleteZipMode InCompleteZip() = 0;
  // Lets pending window messages through when DoProcessMessages is set.
  virtual void ProcessMessages() = 0;
  // Puts the default mouse cursor back.
  virtual void RestoreCursor() = 0;
  // Clears the component's directory: closes the archive, calls ZipDirectory::Clear, forgets
  // the archive's date and empties ZipName. The archive stream is gone afterwards.
  virtual void ClearDirectory() = 0;
};

class ZipDirectory {
 public:
  // Reads the directory of the owner's open archive stream, replacing the one held; the sorted
  // view follows SortMode. Raises ENotAZipFile, EIncompleteZip or EBadZipFile (after clearing
  // the owner's directory) as the archive and IncompleteZipMode demand; a cancelled disk change
  // raises what SwitchToDisk raises.
  void Read(DirectoryOwner& owner);

  // Builds the sorted view for `mode` and records the mode as SortMode.
  void Sort(TZipSortMode mode);
  // Frees the entries and the view, clears the end record and the rebuilt mark; one disk,
  // SingleFile.
  void Clear();

  // The sorted view, and the entry list in disk order (it owns the entries); nullptr when no
  // directory is loaded.
  const TSortedZip* SortedView() const { return view_ ? view_.get() : entries_.get(); }
  const TSortedZip* Entries() const { return entries_.get(); }
  int EntryCount() const { return SortedView() ? SortedView()->Count() : 0; }

  TEndCentral& EndCentral() { return end_central_; }
  const TEndCentral& EndCentral() const { return end_central_; }

  TZipSortMode SortMode() const { return sort_mode_; }
  // Stores the mode for the next read (or Sort) without touching the view.
  void SetSortMode(TZipSortMode mode) { sort_mode_ = mode; }
  TDiskMode DiskMode() const { return disk_mode_; }
  void SetDiskMode(TDiskMode mode) { disk_mode_ = mode; }
  int CurrentDisk() const { return current_disk_; }
  void SetCurrentDisk(int disk) { current_disk_ = disk; }
  int NumberOfDisks() const { return number_of_disks_; }
  // Set by the rebuild scan until Clear: the scan runs at most once, and central records are
  // then read without changing disks.
  bool Rebuilt() const { return rebuilt_; }

 private:
  // Rebuilds the entry list from the local headers of the archive stream; false when none is
  // found or the scan has already run.
  bool RebuildScan(DirectoryOwner& owner);
  // Finds the first local header at or after the stream's position and goes there.
  bool FindLocalHeader(DirectoryOwner& owner, TS_BufferStream& stream);
  // The disk mode of an archive whose end record lies on disk `this_disk`.
  static TDiskMode DiskModeOf(const std::string& zip_name, int this_disk);
  // Gives a rebuilt entry the fields of its central record; records that match no entry are
  // dropped.
  void Merge(const TZipHeaderInfo& record);
  // Raises EBadZipFile, naming them, when two entries' spans (local header and data) overlap or
  // one runs into the central directory, which only a crafted archive does: it would unpack the
  // same bytes again and again.
  void CheckOverlaps(DirectoryOwner& owner, bool directory_in_archive);
  // Clears the owner's directory and raises EBadZipFile.
  [[noreturn]] static void Fail(DirectoryOwner& owner);

  TEndCentral end_central_;
  std::unique_ptr<TSortedZip> entries_;  // ByNone, RejectDuplicate, owning
  std::unique_ptr<TSortedZip> view_;     // other modes: AcceptDuplicate, not owning
  TZipSortMode sort_mode_ = ByNone;
  TDiskMode disk_mode_ = SingleFile;
  int current_disk_ = 0;
  int number_of_disks_ = 1;
  bool rebuilt_ = false;
};

}  // namespace archive

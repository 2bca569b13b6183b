#include "archive/directory.h"

#include "archive/errors.h"
#include "archive/helpers.h"
#include "platform/drives.h"
#include "platform/paths.h"

namespace archive {

namespace {

// Self-extracting archives carry a program of this many bytes in front, which the rebuild scan
// skips.
constexpr int64_t kProgramStubSize = 14000;

// The rebuild scan lets window messages through after every so many bytes.
constexpr uint64_t kBytesPerMessageCheck = 10240;

// A local header's version-needed field has a high byte below this; a signature followed by
// anything else is taken for data.
constexpr uint8_t kVersionHighByteLimit = 10;

constexpr const char* kNotValid = "Not a valid zip file!";

// Reads the comment that the stream has just passed, at the end of the entry's central record.
// (Its central header offset may lie on the previous disk.)
void ReadCommentBehind(platform::TStream& stream, TZipHeaderInfo& entry) {
  const uint16_t length = entry.file_comment_length;
  stream.Seek(-length, platform::soFromCurrent);
  std::string comment(length, '\0');
  comment.resize(stream.Read(comment.data(), length));
  entry.SetFileComment(comment.c_str());
}

}  // namespace

void ZipDirectory::Clear() {
  view_.reset();
  entries_.reset();
  end_central_.Clear();
  rebuilt_ = false;
  number_of_disks_ = 1;
  current_disk_ = 0;
  disk_mode_ = SingleFile;
}

void ZipDirectory::Sort(TZipSortMode mode) {
  sort_mode_ = mode;
  view_.reset();
  if (!entries_ || mode == ByNone) return;
  view_ = std::make_unique<TSortedZip>(AcceptDuplicate, mode);
  view_->SetOwnsObjects(false);
  for (int i = 0; i < entries_->Count(); ++i)
    view_->Add(entries_->Items(i));
}

void ZipDirectory::Fail(DirectoryOwner& owner) {
  owner.ClearDirectory();
  throw EBadZipFile(kNotValid);
}

TDiskMode ZipDirectory::DiskModeOf(const std::string& zip_name, int this_disk) {
  if (this_disk == 0) return SingleFile;
  if (zip_name.size() < 2 || zip_name[1] != ':') return SpannedFiles;
  return platform::GetDriveType(zip_name.substr(0, 3)) == platform::DRIVE_REMOVABLE ? RemovableDisks
                                                                                    : SpannedFiles;
}

void ZipDirectory::Read(DirectoryOwner& owner) {
  view_.reset();
  entries_.reset();

  // The end record, from the archive or else from a central-directory file beside it, which
  // then stands in for the archive's directory.
  std::unique_ptr<TLFNFileStream> zfc;
  bool found = end_central_.Read(owner.ArchiveStream());
  if (!found) {
    const std::string zfc_name = ChangeFileExt(owner.ZipName(), ".zfc");
    if (platform::FileExists(zfc_name)) {
      zfc = std::make_unique<TLFNFileStream>(zfc_name, owner.BufferSize(), false,
                                             platform::fmOpenRead | platform::fmShareDenyWrite);
      found = end_central_.Read(*zfc);
      if (!found) zfc.reset();
    }
  }

  // Without an end record the archive is a disk of a set, damaged, or no archive at all.
  bool merge = false;
  if (!found) {
    switch (owner.InCompleteZip()) {
      case izAssumeNotAZip:
        throw ENotAZipFile(kNotValid);
      case izAssumeBad:
        if (!RebuildScan(owner)) {
          owner.RestoreCursor();
          Fail(owner);
        }
        merge = true;
        break;
      default:
        throw EIncompleteZip("Incomplete Zip File");
    }
  }

  current_disk_ = zfc ? 0 : end_central_.this_disk;
  disk_mode_ = DiskModeOf(owner.ZipName(), end_central_.this_disk);
  if (end_central_.total_entries > 0) {
    if (disk_mode_ != SingleFile && !zfc && end_central_.start_disk != current_disk_) {
      owner.SwitchToDisk(end_central_.start_disk + 1);
    }
    if (zfc) {
      zfc->Seek(0, platform::soFromBeginning);
    } else {
      owner.ArchiveStream().Seek(end_central_.central_offset, platform::soFromBeginning);
    }
  }
  if (!entries_) entries_ = std::make_unique<TSortedZip>(RejectDuplicate);

  for (int i = 0; i < end_central_.total_entries; ++i) {
    const auto records = [&]() -> platform::TStream& {
      return zfc ? static_cast<platform::TStream&>(*zfc) : owner.ArchiveStream();
    };
    NextDiskFn next_disk;
    if (disk_mode_ != SingleFile && !rebuilt_ && !zfc) {
      next_disk = [&]() -> platform::TStream& {
        owner.SwitchToDisk(current_disk_ + 2);
        return owner.ArchiveStream();
      };
    }
    auto record = std::make_unique<TZipHeaderInfo>();
    bool rescued;
    if (record->ReadCentral(records(), next_disk)) {
      if (merge) {
        Merge(*record);
        continue;
      }
      // A multi-disk set keeps each entry's comment while its disk is present.
      if (disk_mode_ != SingleFile && record->file_comment_length > 0) {
        ReadCommentBehind(records(), *record);
      }
      try {
        entries_->Add(record.get());
        record.release();
        continue;
      } catch (const EListError&) {
        // Two entries at one place, or more than the list holds.
        rescued = RebuildScan(owner);
      }
    } else {
      if (merge) break;
      rescued = disk_mode_ == SingleFile && RebuildScan(owner);
    }
    if (!rescued) Fail(owner);
    // Start again over the central directory that the scan found behind the local headers,
    // now only to complete the entries it found.
    zfc.reset();
    merge = true;
    i = -1;
    owner.ArchiveStream().Seek(end_central_.central_offset, platform::soFromBeginning);
  }

  if (disk_mode_ != SingleFile && end_central_.comment_length > 0) {
    if (!zfc && current_disk_ != end_central_.this_disk) {
      owner.SwitchToDisk(end_central_.this_disk + 1);
    }
    end_central_.LoadComment(zfc ? static_cast<platform::TStream&>(*zfc) : owner.ArchiveStream());
  }
  number_of_disks_ = end_central_.this_disk + 1;
  current_disk_ = zfc ? 0 : end_central_.this_disk;
  CheckOverlaps(owner, !zfc);
  Sort(sort_mode_);
}

void ZipDirectory::CheckOverlaps(DirectoryOwner& owner, bool directory_in_archive) {
  // Each entry takes at least its fixed local header and its compressed data from its offset
  // on; the entries come in disk and offset order. Name and extra field may differ between the
  // two records, so they are left out: what remains can only underestimate a real span.
  const auto end_of = [](const TZipHeaderInfo& entry) {
    return uint64_t{entry.local_header_offset} + kLocalHeaderSize +
           static_cast<uint32_t>(entry.compressed_size);
  };
  const auto fail = [&](const std::string& what) {
    owner.ClearDirectory();
    throw EBadZipFile(what + " overlap (possible zip bomb)");
  };
  const auto name_of = [](const TZipHeaderInfo& entry) {
    return entry.Directory() + entry.FileName();
  };
  for (int i = 0; i < entries_->Count(); ++i) {
    const TZipHeaderInfo& entry = *entries_->Entry(i);
    if (i + 1 < entries_->Count()) {
      const TZipHeaderInfo& next = *entries_->Entry(i + 1);
      if (next.disk_number_start == entry.disk_number_start &&
          end_of(entry) > next.local_header_offset) {
        fail("Entries " + name_of(entry) + " and " + name_of(next));
      }
    }
    if (directory_in_archive && entry.disk_number_start == end_central_.start_disk &&
        entry.local_header_offset < end_central_.central_offset &&
        end_of(entry) > end_central_.central_offset) {
      fail("Entry " + name_of(entry) + " and the central directory");
    }
  }
}

void ZipDirectory::Merge(const TZipHeaderInfo& record) {
  int index;
  if (!entries_->Find(&record, index)) return;
  TZipHeaderInfo& entry = *entries_->Entry(index);
  const uint32_t local_header_offset = entry.local_header_offset;
  entry = record;
  entry.local_header_offset = local_header_offset;
}

bool ZipDirectory::FindLocalHeader(DirectoryOwner& owner, TS_BufferStream& stream) {
  const ZipSignatures& signatures = Signatures();
  int matched = 0;
  // Takes the next byte of the file; true when it completes the signature. A byte that breaks
  // a partial match may itself begin the signature.
  const auto advance = [&](uint8_t byte) {
    if (byte == signatures.local_bytes[matched]) return ++matched == 4;
    matched = byte == signatures.local_bytes[0] ? 1 : 0;
    return false;
  };
  uint64_t examined = 0;
  uint8_t byte;
  while (stream.Read(&byte, 1) == 1) {
    if (++examined % kBytesPerMessageCheck == 0) owner.ProcessMessages();
    if (!advance(byte)) continue;
    uint8_t version[2];
    if (stream.Read(version, 2) != 2) return false;
    if (version[1] < kVersionHighByteLimit) {
      stream.Seek(-6, platform::soFromCurrent);
      return true;
    }
    // Not a header: the two bytes are scanned like any others.
    matched = 0;
    advance(version[0]);
    advance(version[1]);
  }
  return false;
}

bool ZipDirectory::RebuildScan(DirectoryOwner& owner) {
  if (rebuilt_) return false;
  rebuilt_ = true;
  view_.reset();
  entries_.reset();

  TS_BufferStream& stream = owner.ArchiveStream();
  const bool program = AsciiLower(ExtractFileExt(owner.ZipName())) == ".exe";
  stream.Seek(program ? kProgramStubSize : 0, platform::soFromBeginning);
  if (!FindLocalHeader(owner, stream)) return false;

  // The entries follow each other: header, name, extra field, data, maybe a descriptor.
  entries_ = std::make_unique<TSortedZip>(RejectDuplicate);
  for (;;) {
    auto entry = std::make_unique<TZipHeaderInfo>();
    if (!entry->ReadLocal(stream)) break;
    const uint64_t rest = uint64_t{entry->local_extra_length} + entry->compressed_size +
                          (entry->HasDescriptor() ? kDataDescriptorSize : 0);
    try {
      entries_->Add(entry.get());
    } catch (const EListError&) {
      return false;  // more entries than the list holds
    }
    entry.release();
    SkipBytes(stream, rest);
  }
  end_central_.this_disk = 0;
  end_central_.central_offset = static_cast<uint32_t>(stream.Position());
  end_central_.total_entries = static_cast<uint16_t>(entries_->Count());
  current_disk_ = 0;
  number_of_disks_ = 1;
  return true;
}

}  // namespace archive

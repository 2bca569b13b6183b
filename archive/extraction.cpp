// The extraction run of TVCLUnZip: the selection, the per-entry steps (destination, password,
// overwrite decision, output file, decoding, date and attributes, CRC verdict) and the source
// of compressed bytes that follows a multi-disk set from disk to disk.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"
#include "archive/host_folders.h"
#include "archive/name_matching.h"
#include "archive/output_file.h"
#include "archive/vcl_unzip.h"
#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/user_interface.h"

namespace archive {

namespace {

// The 12 bytes in front of an encrypted entry's data.
constexpr int64_t kEncryptionHeader = 12;

std::string AsciiLower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The folder part of a DOS path, with its separator (the current folder for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? ".\\" : path.substr(0, cut + 1);
}

// The file at the DOS path `fname` on the host, its folder created when missing; nothing when
// the folder cannot be had.
std::optional<HostFolders::HostEntry> HostTarget(HostFolders& folders, const std::string& fname) {
  const std::size_t cut = fname.find_last_of("\\:");
  const std::size_t name_start = cut == std::string::npos ? 0 : cut + 1;
  if (name_start >= fname.size()) return std::nullopt;
  const std::optional<std::string> folder = folders.Ensure(FolderOf(fname));
  if (!folder) return std::nullopt;
  return folders.Entry(*folder, fname.substr(name_start));
}

// The last-write time of the target when it is an existing file (not a folder).
std::optional<std::time_t> ExistingFileTime(const std::optional<HostFolders::HostEntry>& target) {
  struct stat info;
  if (!target || !target->exists || stat(target->path.c_str(), &info) != 0 ||
      S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return info.st_mtime;
}

// True when a stored path (with "\" between its parts, as the directory gives it) would lead
// out of the folder it is extracted into: it starts at a root ("\", or "\\server") or with a
// drive ("C:"), steps up with a ".." part, or holds a NUL, behind which the host would see only
// a part of it. (A colon further on is part of a name here.)
bool LeadsOutside(std::string_view path) {
  if (path.starts_with('\\') || (path.size() >= 2 && path[1] == ':') ||
      path.find('\0') != std::string_view::npos) {
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('\\', start);
    if (path.substr(start, end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// The date-time value of a DOS stamp, for the date modes of the overwrite decision.
double ConvertedDate(uint32_t stamp) {
  const std::optional<double> value = platform::DosDateTimeToDateTime(stamp);
  if (!value) throw platform::EConvertError("Invalid argument to date encode");
  return *value;
}

// Where a test sends the plain bytes: nowhere.
class DiscardSink : public PlainSink {
 public:
  size_t Write(const uint8_t*, size_t size) override { return size; }
};

}  // namespace

// Compressed bytes from the archive stream. At the end of a disk of a multi-disk set the rest
// comes from the start of the next disk; an archive that ends early is a fatal error.
class TVCLUnZip::ArchiveSource : public CompressedSource {
 public:
  explicit ArchiveSource(TVCLUnZip& owner) : owner_(owner) {}

  void Read(uint8_t* buffer, size_t size) override {
    owner_.ProcessMessages();
    size_t got = owner_.archive_->Read(buffer, size);
    while (got < size) {
      // There is no disk behind the last one, so reading on can only end there.
      const int next = owner_.directory_.CurrentDisk() + 1;
      if (owner_.NumberOfDisks() <= 1 || !owner_.OnGetNextDisk || next >= owner_.NumberOfDisks()) {
        throw EFatalUnzipError("Premature end of file reached");
      }
      owner_.SwitchToDisk(next + 1);
      got += owner_.archive_->Read(buffer + got, size - got);
    }
  }

 private:
  TVCLUnZip& owner_;
};

int TVCLUnZip::ExtractSelected() {
  if (dest_dir_ == "?") return 0;
  Open();
  const int count = Run(false);
  Close();
  return count;
}

int TVCLUnZip::TestSelected() {
  Open();
  const int count = Run(true);
  Close();
  return count;
}

int TVCLUnZip::Run(bool testing) {
  const bool keep_zip_open = KeepZipOpen;
  KeepZipOpen = true;
  std::optional<TZipSortMode> sort_mode;
  int count = 0;
  const auto finish = [&] {
    FilesList.clear();
    if (sort_mode) directory_.Sort(*sort_mode);
    KeepZipOpen = keep_zip_open;
    if (OnUnZipComplete) OnUnZipComplete(*this, count);
  };
  try {
    DecodeRun run;
    HostFolders folders;
    if (!testing && !dest_dir_.empty()) folders.Ensure(dest_dir_ + "\\");
    // A multi-disk set is extracted in disk order, so that each disk is asked for once.
    if (NumberOfDisks() > 1 && SortMode() != ByNone) {
      sort_mode = SortMode();
      directory_.Sort(ByNone);
    }
    const int num_files = Select(run);
    bool stop_now = false;
    if (OnStartUnZipInfo) OnStartUnZipInfo(*this, num_files, run.total_to_write, stop_now);
    if (num_files > 0 && !stop_now) {
      if (OnFilePercentDone) {
        run.on_file_percent_done = [this](int percent) { OnFilePercentDone(*this, percent); };
      }
      if (OnTotalPercentDone) {
        run.on_total_percent_done = [this](int percent) { OnTotalPercentDone(*this, percent); };
      }
      for (int index = 0; index < EntryCount(); ++index) {
        if (!DoAll && !EntryAt(index).selected) continue;
        retry_target_.clear();
        while (ExtractEntry(index, run, testing ? nullptr : &folders, count)) {
        }
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return count;
}

int TVCLUnZip::Select(DecodeRun& run) {
  // A line without wildcards matches only the path it spells (letters in either case), so it
  // is looked up rather than tried: a list naming each of N entries costs N, not N * N, tests.
  std::unordered_set<std::string> literals;
  std::vector<std::string> patterns;
  for (const std::string& line : FilesList) {
    std::string lowered = AsciiLower(line);
    if (lowered.find_first_of("*?<") == std::string::npos) {
      literals.insert(std::move(lowered));
    } else {
      patterns.push_back(std::move(lowered));
    }
  }
  int num_files = EntryCount();
  for (int index = 0; index < EntryCount(); ++index) {
    TZipHeaderInfo& entry = EntryAt(index);
    entry.selected = DoAll;
    const bool has_name = !entry.FileName().empty();
    if (!has_name && !RecreateDirs) {
      entry.selected = false;
      --num_files;
      continue;
    }
    if (!entry.selected) {
      const std::string path = AsciiLower(entry.Directory() + entry.FileName());
      entry.selected = literals.contains(path) ||
                       std::any_of(patterns.begin(), patterns.end(),
                                   [&](const std::string& p) { return IsMatch(p, path); });
    }
    if (entry.selected && has_name) {
      run.total_to_write += entry.uncompressed_size;
    } else {
      --num_files;
    }
  }
  return num_files;
}

std::string TVCLUnZip::DestinationFolder(const TZipHeaderInfo& entry) const {
  if (!RecreateDirs || entry.Directory().empty()) return dest_dir_ + "\\";
  std::string d = entry.Directory();
  if (!root_dir_.empty() && d.size() >= root_dir_.size() &&
      platform::CompareNoCase(std::string_view(d).substr(0, root_dir_.size()), root_dir_) == 0) {
    d.erase(0, root_dir_.size());
  }
  const bool rooted = d.starts_with('\\');
  const bool drive = d.size() >= 2 && d[1] == ':';
  if (d.empty() || (!rooted && !drive)) return dest_dir_ + "\\" + d;
  if (dest_dir_.empty()) return d;
  return rooted ? dest_dir_ + d : dest_dir_ + d.substr(2);
}

void TVCLUnZip::SeekOnDisk(const TZipHeaderInfo& entry, int64_t offset) {
  if (NumberOfDisks() > 1 && entry.disk_number_start != directory_.CurrentDisk()) {
    SwitchToDisk(entry.disk_number_start + 1);
  }
  // Entries usually follow each other, so the place is mostly where the stream stands or a
  // little ahead; reading past keeps the buffered data.
  const int64_t here = archive_->Position();
  if (offset >= here) {
    SkipBytes(*archive_, static_cast<uint64_t>(offset - here));
  } else {
    archive_->Seek(offset, platform::soFromBeginning);
  }
}

int64_t TVCLUnZip::DataOffset(const TZipHeaderInfo& entry) {
  SeekOnDisk(entry, entry.local_header_offset);
  uint8_t header[kLocalHeaderSize];
  ArchiveSource(*this).Read(header, sizeof header);
  const int name_length = header[26] | header[27] << 8;
  const int extra_length = header[28] | header[29] << 8;
  return int64_t{entry.local_header_offset} + kLocalHeaderSize + name_length + extra_length;
}

void TVCLUnZip::Skip(TSkipReason reason, const std::string& fname, int index, DecodeRun& run) {
  run.total_to_write -= EntryAt(index).uncompressed_size;
  bool retry = false;
  if (OnSkippingFile) OnSkippingFile(*this, reason, fname, index, retry);
}

bool TVCLUnZip::Overwrite(int index, std::string& fname,
                          const std::optional<HostFolders::HostEntry>& host_target) {
  if (OverwriteMode == Always) return true;
  const std::optional<std::time_t> file_time = ExistingFileTime(host_target);
  if (fname == retry_target_ || !file_time) return true;
  const TZipHeaderInfo& entry = EntryAt(index);
  switch (OverwriteMode) {
    case Prompt:
      if (OnPromptForOverwrite) {
        bool overwrite_it = false;
        OnPromptForOverwrite(*this, overwrite_it, index, fname);
        return overwrite_it;
      }
      return platform::Ui().Ask("Replace existing file " + entry.FileName() + "?",
                                "File Exists Alert", platform::MessageIcon::None,
                                platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
    case ifNewer:
    case ifOlder: {
      const double file_date = ConvertedDate(platform::FileTimeToDosDateTime(*file_time));
      const double entry_date = ConvertedDate(entry.date_time);
      return OverwriteMode == ifNewer ? entry_date > file_date : entry_date < file_date;
    }
    case Always:
    case Never:
      break;
  }
  return false;
}

bool TVCLUnZip::ExtractEntry(int index, DecodeRun& run, HostFolders* folders, int& count) {
  // The working record: a copy, since a disk change or a handler may touch the directory.
  const TZipHeaderInfo entry = EntryAt(index);
  const std::string stored_path = entry.Directory() + entry.FileName();
  const bool has_name = !entry.FileName().empty();
  const int64_t data_offset = has_name ? DataOffset(entry) : 0;

  std::string fname = stored_path;
  if (folders) {
    const std::string folder = DestinationFolder(entry);
    fname = folder + entry.FileName();
    if (LeadsOutside(stored_path)) {
      Skip(SkipCannotCreate, fname, index, run);
      return false;
    }
    if (!has_name && RecreateDirs) folders->Ensure(folder);
  }
  if (!has_name) {
    ++count;
    return false;
  }

  bool skip = false;
  if (OnStartUnZip) OnStartUnZip(*this, index, fname, skip);
  if (skip) return false;
  // The target on the host, its folder made when missing.
  std::optional<HostFolders::HostEntry> target;
  if (folders) target = HostTarget(*folders, fname);

  const EntryInfo info{entry.compression_method, entry.flags,
                       entry.date_time,          entry.crc32,
                       entry.compressed_size,    entry.uncompressed_size};
  EntryDecoder decoder(run, info);
  ArchiveSource source(*this);
  if (entry.Encrypted()) {
    for (;;) {
      SeekOnDisk(entry, data_offset);
      if (decoder.CheckPassword(source, password_)) break;
      std::string new_password = password_;
      if (OnBadPassword) OnBadPassword(*this, index, new_password);
      if (!OnBadPassword || new_password == password_) {
        Skip(SkipBadPassword, stored_path, index, run);
        return false;
      }
      password_ = std::move(new_password);
    }
  }

  std::unique_ptr<OutputFile> output;
  if (folders) {
    const std::string asked = fname;
    if (!Overwrite(index, fname, target)) {
      Skip(SkipNotOverwritten, fname, index, run);
      return false;
    }
    if (fname != asked) target = HostTarget(*folders, fname);
    if (target) {
      output = OutputFile::Create(target->path, target->exists, buffer_size_, FlushFilesOnClose,
                                  ReplaceReadOnly);
    }
    if (!output) {
      Skip(SkipCannotCreate, fname, index, run);
      return false;
    }
  }

  SeekOnDisk(entry, data_offset + (entry.Encrypted() ? kEncryptionHeader : 0));
  DiscardSink discard;
  bool finished = true;
  try {
    decoder.Decode(source, output ? static_cast<PlainSink&>(*output) : discard);
  } catch (const EBiggerThanUncompressed&) {
    finished = false;  // not dated; the CRC verdict normally fails it
  }
  if (output) {
    output->Finish();
    if (finished) {
      output->SetDate(entry.date_time);
      if (RetainAttributes) output->SetAttributes(entry.external_attributes, entry.version_made_by);
    }
  }

  // The verdict.
  const uint32_t crc = decoder.Crc32();
  if (crc == entry.crc32) {
    if (output) {
      if (!output->Commit()) {
        Skip(SkipCannotCreate, fname, index, run);
        return false;
      }
      folders->Added(target->path);
    }
    if (OnEndUnZip) OnEndUnZip(*this, index, fname);
    ++count;
    return false;
  }
  output.reset();  // deletes what was written; an existing target stays as it was
  if (entry.Encrypted()) {
    std::string new_password = password_;
    if (OnBadPassword) OnBadPassword(*this, index, new_password);
    if (OnBadPassword && new_password != password_) {
      password_ = std::move(new_password);
      retry_target_ = fname;
      return true;
    }
    bool retry = false;
    if (OnSkippingFile) OnSkippingFile(*this, SkipBadPassword, stored_path, index, retry);
    return false;
  }
  if (OnBadCRC) OnBadCRC(*this, crc, entry.crc32, index);
  return false;
}

}  // namespace archive

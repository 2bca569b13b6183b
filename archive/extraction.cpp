// The extraction run of TVCLUnZip: the selection, the per-entry steps (destination, password,
// overwrite decision, output file, decoding, date and attributes, CRC verdict) and the source
// of compressed bytes that follows a multi-disk set from disk to disk.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"
#include "archive/helpers.h"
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

// The parts of `path` below the folder `base` (a DOS folder ending in "\"), "." and ".." resolved
// on the text; nothing when the path does not lie below it. A part holding "/" or NUL, which
// the host would read as something else, leads nowhere either.
std::optional<std::vector<std::string>> PartsBelow(const std::string& base,
                                                   const std::string& path) {
  if (!path.starts_with(base)) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = base.size();
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (part.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// A file's own name leads somewhere else when it names a folder or holds "/" or NUL.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The place of the file `fname`: its folder's parts below `base` and its name. A path that a
// handler chose elsewhere is taken as it is: its own folder, which the path layer resolves.
struct Place {
  std::string base;
  std::vector<std::string> parts;
};

std::optional<Place> PlaceOf(const std::string& base, const std::string& fname) {
  const std::size_t cut = fname.find_last_of("\\:");
  const std::string folder = cut == std::string::npos ? ".\\" : fname.substr(0, cut + 1);
  const std::string name = fname.substr(cut == std::string::npos ? 0 : cut + 1);
  if (!PlainName(name)) return std::nullopt;
  std::optional<std::vector<std::string>> parts = PartsBelow(base, folder);
  Place place = parts ? Place{base, std::move(*parts)} : Place{folder, {}};
  place.parts.push_back(name);
  return place;
}

// Where a file's time lies against the range of DOS stamps: -1 before 1980, +1 after 2107, 0
// within it.
int BeyondStamps(std::time_t time) {
  std::tm local{};
  if (!localtime_r(&time, &local)) return 0;
  const int year = local.tm_year + 1900;
  return year < 1980 ? -1 : year > 2107 ? 1 : 0;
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
    std::optional<InterruptCleanup> cleanup;
    if (!testing) {
      cleanup.emplace();
      if (!dest_dir_.empty()) folders.Folder(dest_dir_ + "\\", {});
    }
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
  std::vector<NamePattern> patterns;
  for (const std::string& line : FilesList) {
    if (std::optional<std::string> literal = LiteralText(line)) {
      literals.insert(std::move(*literal));
    } else {
      patterns.emplace_back(line);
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
                                   [&](const NamePattern& p) { return p.Matches(path); });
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
      AsciiLower(std::string_view(d).substr(0, root_dir_.size())) == AsciiLower(root_dir_)) {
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

bool TVCLUnZip::Overwrite(int index, std::string& fname, const HostFolders::Target& target) {
  if (OverwriteMode == Always) return true;
  // Only an existing file (or a link in its place) meets the decision.
  if (fname == retry_target_ || !target.existing || S_ISDIR(target.existing->st_mode)) {
    return true;
  }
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
      const double entry_date = ConvertedDate(entry.date_time);
      // A file dated where no stamp reaches is older (or newer) than every entry.
      const std::time_t file_time = target.existing->st_mtime;
      if (const int beyond = BeyondStamps(file_time); beyond != 0) {
        return OverwriteMode == ifNewer ? beyond < 0 : beyond > 0;
      }
      const double file_date = ConvertedDate(platform::FileTimeToDosDateTime(file_time));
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

  // Every target lies below the destination folder, whatever the stored path says.
  const std::string base = dest_dir_ + "\\";
  std::string fname = stored_path;
  std::optional<Place> place;
  if (folders) {
    const std::string folder = DestinationFolder(entry);
    fname = folder + entry.FileName();
    const std::optional<std::vector<std::string>> parts = PartsBelow(base, folder);
    if (parts && has_name) place = PlaceOf(base, fname);
    if (!parts || (has_name && !place) ||
        (!has_name && RecreateDirs &&
         folders->Folder(base, *parts) == HostFolders::Status::kOutside)) {
      Skip(SkipLeadsOutside, fname, index, run);
      return false;
    }
  }
  if (!has_name) {
    ++count;
    return false;
  }

  bool skip = false;
  const std::string planned = fname;
  if (OnStartUnZip) OnStartUnZip(*this, index, fname, skip);
  if (skip) return false;
  // The target on the host, its folder made when missing.
  HostFolders::Target target;
  const auto find_target = [&]() {
    if (fname != planned) place = PlaceOf(base, fname);
    target = place ? folders->File(place->base, place->parts) : HostFolders::Target{};
    if (!place) target.status = HostFolders::Status::kOutside;
    return target.status == HostFolders::Status::kFound;
  };
  if (folders && !find_target()) {
    Skip(target.status == HostFolders::Status::kOutside ? SkipLeadsOutside : SkipCannotCreate,
         fname, index, run);
    return false;
  }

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
    if (fname != asked && !find_target()) {
      Skip(target.status == HostFolders::Status::kOutside ? SkipLeadsOutside : SkipCannotCreate,
           fname, index, run);
      return false;
    }
    output = OutputFile::Create(target.folder, target.name, target.existing, fname, buffer_size_,
                                FlushFilesOnClose, ReplaceReadOnly);
    if (!output) {
      Skip(SkipCannotCreate, fname, index, run);
      return false;
    }
  }

  SeekOnDisk(entry, data_offset + (entry.Encrypted() ? kEncryptionHeader : 0));
  DiscardSink discard;
  bool longer = false;
  try {
    decoder.Decode(source, output ? static_cast<PlainSink&>(*output) : discard);
  } catch (const EBiggerThanUncompressed&) {
    longer = true;  // not dated; the entry fails
  }
  // An entry must decode to exactly its declared size, whatever its CRC says; an unknown method
  // decodes nothing and meets only the CRC verdict.
  const bool wrong_size = MethodSupported(entry.compression_method) &&
                          (longer || decoder.BytesWritten() != entry.uncompressed_size);
  if (output) {
    output->Finish();
    if (!longer) {
      output->SetDate(entry.date_time);
      if (RetainAttributes) output->SetAttributes(entry.external_attributes, entry.version_made_by);
    }
  }

  // The verdict.
  const uint32_t crc = decoder.Crc32();
  if (crc == entry.crc32 && !wrong_size) {
    if (output) {
      if (!output->Commit()) {
        Skip(SkipCannotCreate, fname, index, run);
        return false;
      }
      folders->Added(target);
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
  if (wrong_size && OnBadSize) {
    OnBadSize(*this, longer || decoder.BytesWritten() > entry.uncompressed_size, index);
  } else if (OnBadCRC) {
    OnBadCRC(*this, crc, entry.crc32, index);
  }
  return false;
}

}  // namespace archive

// unpack: lists, tests and extracts ZIP archives with the archive reader (TVCLUnZip).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/decode/entry_decoder.h"
#include "archive/errors.h"
#include "archive/helpers.h"
#include "archive/vcl_unzip.h"
#include "archive/zip_records.h"
#include "launcher/disc_signatures.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/user_interface.h"
#include "tools/unpack/options.h"
#include "tools/unpack/terminal.h"

namespace tools {

namespace {

enum ExitCode { kAllGood = 0, kSomeFailed = 1, kUnreadable = 2, kUsage = 3 };

// An archive without an end record, when the tool is told to take that for one disk of a set.
// (The component would otherwise ask its handler again and again, or end quietly.)
class IncompleteArchive : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// A path the component cannot name (it lies on no drive of the drive table).
class NoDosPath : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// A file that holds no archive at all: empty, not a file, or without an end record and not
// starting with a local header either.
class NotAnArchive : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Whether the file starts like an archive (one disk of a set may have no end record).
bool StartsWithLocalHeader(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  char start[4] = {};
  in.read(start, sizeof start);
  return in.gcount() == 4 && std::memcmp(start, archive::Signatures().local_bytes, 4) == 0;
}

std::string DosPathOf(const std::string& host_path) {
  const std::string absolute = std::filesystem::absolute(host_path).lexically_normal().string();
  std::optional<std::string> dos = platform::DosPath(absolute);
  if (!dos) throw NoDosPath(host_path + " lies on no drive (see YESARIA_DRIVES)");
  return *dos;
}

// Whether the file ends with an end record under the disc launcher's own signature: the
// signature, then 16 bytes, then the comment's length, which reaches the end of the file.
bool EndsWithDiscEndRecord(const std::string& host_path) {
  constexpr std::streamoff kRecord = 22, kLongestComment = 65535;
  std::ifstream in(host_path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size < kRecord) return false;
  const std::streamoff start = std::max<std::streamoff>(0, size - kRecord - kLongestComment);
  in.seekg(start);
  const std::string tail{std::istreambuf_iterator<char>(in), {}};
  const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(tail[at]); };
  for (std::size_t at = tail.size() - kRecord + 1; at-- > 0;) {
    const uint32_t signature = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 |
                               static_cast<uint32_t>(byte(at + 3)) << 24;
    const std::size_t comment = byte(at + 20) | byte(at + 21) << 8;
    if (signature == launcher::kDiscEndRecordSignature && at + kRecord + comment == tail.size())
      return true;
  }
  return false;
}

// What to add to the message about an archive whose end record was not found under the
// standard signature: its records may carry others, and the disc launcher's are recognised.
// Nothing for a file too short for an end record, or no file.
std::string SignatureHint(const std::string& host_path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(host_path, error) ||
      std::filesystem::file_size(host_path, error) < 22) {
    return "";
  }
  if (!EndsWithDiscEndRecord(host_path)) {
    return " (no end record with the standard signature; an archive whose records carry other "
           "signatures is read with --signatures)";
  }
  char signatures[40];
  std::snprintf(signatures, sizeof signatures, "%08X,%08X,%08X",
                launcher::kDiscCentralHeaderSignature, launcher::kDiscLocalHeaderSignature,
                launcher::kDiscEndRecordSignature);
  return std::string(
             " (its records carry the disc launcher's signatures, not the standard ones: "
             "add --signatures ") +
         signatures + ")";
}

// A path as users of this host write it, safe to print.
std::string Shown(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return Escaped(path);
}

// Text from the archive, line by line, safe to print.
std::string ShownLines(const std::string& text) {
  std::string shown;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    shown += Escaped(std::string_view(text).substr(start, end - start));
    if (end == std::string::npos) return shown;
    shown += '\n';
    start = end + 1;
  }
}

std::string StoredPath(const archive::TZipHeaderInfo& entry) {
  return Shown(entry.Directory() + entry.FileName());
}

std::string MethodName(int method) {
  switch (method) {
    case 0:
      return "Stored";
    case 1:
      return "Shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "Reduce" + std::to_string(method - 1);
    case 6:
      return "Implode";
    case 8:
      return "Deflate";
    default:
      return "Unk:" + std::to_string(method);
  }
}

// The console service, with the progress bar cleared before each message or question.
class ToolUi : public platform::ConsoleUi {
 public:
  explicit ToolUi(ProgressBar& progress) : progress_(progress) {}

  void ShowMessage(const std::string& text, const std::string& caption,
                   platform::MessageIcon icon) override {
    progress_.Clear();
    ConsoleUi::ShowMessage(text, caption, icon);
  }
  platform::MessageResult Ask(const std::string& text, const std::string& caption,
                              platform::MessageIcon icon,
                              platform::MessageButtons buttons) override {
    progress_.Clear();
    return ConsoleUi::Ask(text, caption, icon, buttons);
  }

 private:
  ProgressBar& progress_;
};

class Unpack {
 public:
  explicit Unpack(const Options& options)
      : options_(options),
        progress_(options.action == Action::Extract && !options.quiet),
        ui_(progress_),
        scope_(ui_) {}

  int Run() {
    if (options_.signatures) {
      archive::SetZipSignatures(options_.signatures->central, options_.signatures->local,
                                options_.signatures->end);
    }
    archive_ = DosPathOf(options_.archive);
    // The reader takes an empty file for an archive without entries; no tool made it.
    struct stat info;
    if (stat(options_.archive.c_str(), &info) == 0 &&
        (!S_ISREG(info.st_mode) || info.st_size == 0)) {
      throw NotAnArchive("is not a ZIP archive");
    }
    Configure();
    try {
      switch (options_.action) {
        case Action::List:
          return List();
        case Action::Test:
          return Test();
        case Action::Extract:
          return Extract();
      }
    } catch (const platform::Exception&) {
      progress_.Clear();
      throw;
    }
    return kUsage;
  }

 private:
  void Configure() {
    unzip_.SetZipName(archive_);
    unzip_.SetSortMode(options_.sort);
    unzip_.IncompleteZipMode = options_.incomplete;
    unzip_.DoProcessMessages = false;
    // Stored paths have "\" between folders here; the listing shows them with "/".
    unzip_.FilesList =
        options_.patterns.empty() ? std::vector<std::string>{"*"} : options_.patterns;
    for (std::string& pattern : unzip_.FilesList)
      std::replace(pattern.begin(), pattern.end(), '/', '\\');
    unzip_.OnInCompleteZip = [this](archive::TVCLUnZip&, archive::TIncompleteZipMode& mode) {
      if (mode != archive::izAssumeMulti) return;
      if (!StartsWithLocalHeader(options_.archive)) throw NotAnArchive("is not a ZIP archive");
      throw IncompleteArchive("Incomplete Zip File");
    };
    unzip_.OnGetNextDisk = [this](archive::TVCLUnZip& sender, int disk, std::string& fname) {
      NextDisk(sender, disk, fname);
    };
    unzip_.OnBadPassword = [this](archive::TVCLUnZip& sender, int index, std::string& password) {
      NewPassword(sender, index, password);
    };
    unzip_.OnStartUnZipInfo = [this](archive::TVCLUnZip&, int num_files, int64_t, bool&) {
      selected_ = num_files;
      WarnIfRebuilt();
    };
    unzip_.OnEndUnZip = [this](archive::TVCLUnZip& sender, int index, const std::string&) {
      if (options_.action == Action::Test && !options_.quiet) {
        std::printf("OK        %s\n", StoredPath(sender.Entry(index)).c_str());
      }
    };
    unzip_.OnBadCRC = [this](archive::TVCLUnZip& sender, uint32_t computed, uint32_t stored,
                             int index) {
      const archive::TZipHeaderInfo& entry = sender.Entry(index);
      char detail[80];
      if (archive::MethodSupported(entry.compression_method)) {
        std::snprintf(detail, sizeof detail, "bad CRC %08x (stored %08x)", computed, stored);
      } else {
        std::snprintf(detail, sizeof detail, "unsupported compression method %d",
                      entry.compression_method);
      }
      Fail(StoredPath(entry), detail);
    };
    unzip_.OnBadSize = [this](archive::TVCLUnZip& sender, bool longer, int index) {
      Fail(StoredPath(sender.Entry(index)),
           longer ? "is longer than its declared size" : "is shorter than its declared size");
    };
    unzip_.OnSkippingFile = [this](archive::TVCLUnZip& sender, archive::TSkipReason reason,
                                   const std::string&, int index, bool&) {
      const char* why = reason == archive::SkipBadPassword      ? "skipped: wrong password"
                        : reason == archive::SkipNotOverwritten ? "skipped: not overwritten"
                        : reason == archive::SkipLeadsOutside
                            ? "skipped: leads outside the destination"
                            : "skipped: cannot be created";
      Fail(StoredPath(sender.Entry(index)), why);
    };
  }

  // The entries of a directory that had to be rebuilt carry only what their local headers say,
  // and two central records at one place mean a crafted or damaged archive: the user is told.
  void WarnIfRebuilt() {
    if (!unzip_.DirectoryRebuilt()) return;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "unpack: %s: warning: the entries were found by scanning the local headers (the "
                 "central directory is missing or damaged, or names one place twice)\n",
                 Escaped(options_.archive).c_str());
  }

  // Reports a failed entry on stderr.
  void Fail(const std::string& path, const std::string& why) {
    progress_.Clear();
    std::fflush(stdout);
    std::fprintf(stderr, "unpack: %s: %s\n", path.c_str(), why.c_str());
    ++failures_;
  }

  // The parts of a spanned set: BASE.001, BASE.002 ... or BASE.z01, BASE.z02 ... and the archive
  // itself as the last one. A set on removable disks is asked for, one disk after the other.
  void NextDisk(archive::TVCLUnZip& sender, int disk, std::string& fname) {
    if (sender.DiskMode() == archive::RemovableDisks) {
      sender.BuiltInGetNextDisk(disk, fname);
      return;
    }
    const std::string base = archive::ChangeFileExt(archive_, "");
    char builtin[16], other[16];
    std::snprintf(builtin, sizeof builtin, ".%03d", disk);
    std::snprintf(other, sizeof other, ".z%02d", disk);
    std::vector<std::string> candidates = {base + builtin, base + other};
    if (disk == sender.NumberOfDisks()) candidates.push_back(archive_);
    for (const std::string& candidate : candidates) {
      if (platform::FileExists(candidate)) {
        fname = candidate;
        return;
      }
    }
    progress_.Clear();
    std::fprintf(stderr, "unpack: part %d of the set is missing (looked for %s and %s)\n", disk,
                 Shown(candidates[0]).c_str(), Shown(candidates[1]).c_str());
    fname.clear();
  }

  // The password of -P first, then what is typed on a terminal; an unchanged password gives
  // the entry up.
  void NewPassword(archive::TVCLUnZip& sender, int index, std::string& password) {
    if (options_.password && !password_given_) {
      password_given_ = true;
      password = *options_.password;
      return;
    }
    progress_.Clear();
    const std::optional<std::string> typed =
        AskPassword("Password for " + StoredPath(sender.Entry(index)) + ": ");
    if (typed) password = *typed;
  }

  // Exit status of a run that selected `selected_` entries.
  int Outcome() const {
    if (failures_ > 0) return kSomeFailed;
    if (!options_.patterns.empty() && selected_ == 0) {
      std::fprintf(stderr, "unpack: no entry matches\n");
      return kSomeFailed;
    }
    return kAllGood;
  }

  int List() {
    unzip_.ReadDirectory();
    WarnIfRebuilt();
    const std::string comment = unzip_.ZipComment();
    if (!options_.quiet) {
      if (!comment.empty()) std::printf("%s\n", ShownLines(comment).c_str());
      std::printf(
          "  Length  Method      Size  Date        Time      CRC-32    Name\n"
          "--------  -------  --------  ----------  --------  --------  ----\n");
    }
    uint64_t total_length = 0;
    uint64_t total_size = 0;
    for (int index = 0; index < unzip_.EntryCount(); ++index) {
      const archive::TZipHeaderInfo& e = unzip_.Entry(index);
      const uint32_t t = e.date_time;
      std::printf("%8u  %-7s  %8u  %04u-%02u-%02u  %02u:%02u:%02u  %08x  %s\n", e.uncompressed_size,
                  MethodName(e.compression_method).c_str(), e.compressed_size, (t >> 25) + 1980,
                  (t >> 21) & 15, (t >> 16) & 31, (t >> 11) & 31, (t >> 5) & 63, (t & 31) * 2,
                  e.crc32, StoredPath(e).c_str());
      total_length += e.uncompressed_size;
      total_size += e.compressed_size;
    }
    if (!options_.quiet) {
      std::printf(
          "--------           --------                                    ----\n"
          "%8llu           %8llu                                    %d entries\n",
          static_cast<unsigned long long>(total_length),
          static_cast<unsigned long long>(total_size), unzip_.EntryCount());
    }
    return kAllGood;
  }

  int Test() {
    const int passed = unzip_.TestSelected();
    if (!options_.quiet) {
      std::printf("%d entries tested, %d good, %d failed\n", passed + failures_, passed, failures_);
    }
    return Outcome();
  }

  int Extract() {
    unzip_.SetDestDir(DosPathOf(options_.destination));
    unzip_.RecreateDirs = !options_.junk_paths;
    unzip_.OverwriteMode = options_.overwrite.value_or(archive::Prompt);
    // Told to replace files, the tool replaces read-only ones too, as unzip -o does.
    unzip_.ReplaceReadOnly = unzip_.OverwriteMode == archive::Always;
    unzip_.OnStartUnZip = [this](archive::TVCLUnZip& sender, int index, std::string&, bool&) {
      current_ = StoredPath(sender.Entry(index));
    };
    unzip_.OnTotalPercentDone = [this](archive::TVCLUnZip&, int percent) {
      progress_.Show(percent, current_);
    };
    unzip_.ExtractSelected();
    progress_.Clear();
    return Outcome();
  }

  const Options& options_;
  ProgressBar progress_;
  ToolUi ui_;
  platform::ScopedUi scope_;
  archive::TVCLUnZip unzip_;
  std::string archive_;  // the DOS path of the archive named on the command line
  std::string current_;  // the entry being extracted, for the progress bar
  bool password_given_ = false;
  int selected_ = 0;
  int failures_ = 0;
};

}  // namespace

}  // namespace tools

int main(int argc, char** argv) {
  // The C library looks at /etc/localtime again for every conversion of a local time unless TZ
  // names the zone; naming the system's own zone (when the user named none) saves a look at the
  // disk for every file dated.
  setenv("TZ", ":/etc/localtime", 0);
  if (argc == 1) {
    std::fputs(tools::ShortUsage().c_str(), stdout);
    return tools::kAllGood;
  }
  const tools::ToolInfo tool{"unpack", tools::Usage(), tools::kUsage};
  return tools::RunTool(tool, tools::OptionSpecs(), argc, argv, [](const tools::CommandLine& line) {
    const tools::Options options = tools::ParseOptions(line);
    try {
      return tools::Unpack(options).Run();
    } catch (const platform::Exception& error) {
      std::fflush(stdout);
      // Messages may name entries of the archive. An archive without an end record under the
      // standard signature may carry signatures of its own.
      const bool unread = dynamic_cast<const tools::IncompleteArchive*>(&error) != nullptr ||
                          dynamic_cast<const tools::NotAnArchive*>(&error) != nullptr;
      std::fprintf(
          stderr, "unpack: %s: %s%s\n", tools::Escaped(options.archive).c_str(),
          tools::Escaped(error.what()).c_str(),
          unread && !options.signatures ? tools::SignatureHint(options.archive).c_str() : "");
      return static_cast<int>(tools::kUnreadable);
    }
  });
}

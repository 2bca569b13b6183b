// An extracted file while it is being written.
//
// The data goes to an unnamed file (O_TMPFILE) in the target's folder; it gets a name only when
// it is committed, after its CRC-32 passed, so a failed entry or a killed run leaves nothing
// behind. A new target is linked in place at once. An existing one is replaced in two quick
// steps: the finished file is linked under a hidden ".extracting-XXXXXXXX" name beside it and
// swapped with the target in one atomic exchange, after which the old file, now under the hidden
// name, is removed. (An exchange costs no flush of the new data, where a rename over an existing
// file makes ext4 write the new file out before it returns.) Until the swap the old file stays
// as it was.
//
// Where the file system has no unnamed files, the file is written under its hidden name from the
// start. Hidden names that a run leaves (only a run killed between two of these steps does) are
// removed by the next run that writes into their folder; while it is in use, each temporary file
// is locked, which tells it from an abandoned one. While an InterruptCleanup lives, SIGINT,
// SIGTERM and SIGHUP remove the hidden names in use before the process ends.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/buffer_stream.h"
#include "archive/decode/entry_decoder.h"

namespace archive {

class OutputFile : public PlainSink {
 public:
  // Creates the file for the target `name` in the folder open as `folder`, buffered with
  // `buffer_size` bytes; with `flush_out` its data is put on the disk before it is named.
  // `existing` is the target's status when it exists: a replaced file keeps its permissions
  // (write permission added back when `replace_read_only` lets a read-only target be replaced).
  // `shown` names the target in messages. Nothing when the target is a folder, a read-only file
  // that may not be replaced, or the file cannot be created.
  static std::unique_ptr<OutputFile> Create(int folder, const std::string& name,
                                            const std::optional<struct stat>& existing,
                                            std::string shown, int32_t buffer_size, bool flush_out,
                                            bool replace_read_only);
  // Removes the file unless it was committed.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffers `size` bytes; raises ECantWriteUCF ("cannot write NAME: reason") when the file
  // refuses them.
  size_t Write(const uint8_t* data, size_t size) override;
  // Writes out what is buffered; raises as Write does.
  void Finish();
  // Sets the file's modification time from a DOS date-time stamp (nothing for one that is not a
  // date).
  void SetDate(uint32_t stamp);
  // Gives the file the attributes of its archive entry (platform/file_attributes.h).
  void SetAttributes(uint32_t external_attributes, uint16_t version_made_by);
  // Gives the file the target's name, replacing the target, and closes it; false when that
  // fails (the file is then removed and an existing target is left as it was).
  bool Commit();

 private:
  OutputFile(int handle, int folder, std::string name, std::string temporary, std::string shown,
             int32_t buffer_size, bool flush_out);
  // Gives the file the hidden name `temporary_`; false when none could be had.
  bool LinkTemporary();
  // Puts the file, under its hidden name, in the target's place; false when that fails.
  bool Replace();
  // Raises ECantWriteUCF for the error `error`.
  [[noreturn]] void CannotWrite(int error) const;
  // Writes what is buffered and puts it on the disk when asked to.
  void FlushFile();

  int handle_;
  int folder_;             // a descriptor of the target's folder, owned
  std::string name_;       // the target's name in its folder
  std::string temporary_;  // the hidden name, while the file or the replaced one has it
  std::string shown_;
  std::optional<platform::THandleStream> file_;
  std::optional<TS_BufferStream> buffer_;
  bool committed_ = false;
};

// Whether `name` is a hidden name that OutputFile gives its files.
bool IsTemporaryName(std::string_view name);

// Removes the file `name` of the folder open as `folder` when it is a temporary file that no
// run holds any longer; true when it was removed.
bool RemoveIfAbandoned(int folder, const std::string& name);

// While one lives, SIGINT, SIGTERM and SIGHUP remove the hidden names of the output files in
// flight before the signal takes its course (a signal that was ignored stays ignored).
class InterruptCleanup {
 public:
  InterruptCleanup();
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
};

}  // namespace archive

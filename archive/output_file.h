// An extracted file while it is being written. The data goes to a temporary file in the target's
// folder (same file system, so naming it costs one link or rename); the file takes the target's
// name only when it is committed, after its CRC-32 passed. Until then an existing target stays
// untouched, and an abandoned file (a failed entry, a run ended by an exception) is removed, so
// no partial file is ever left under the target's name.
//
// Where the file system offers unnamed files (O_TMPFILE) and the target does not exist, the
// temporary file has no name at all until it is linked as the target: even a process killed
// half-way leaves nothing behind. Otherwise it is a hidden ".extracting-XXXXXXXX" file beside
// the target, renamed over it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive/buffer_stream.h"
#include "archive/decode/entry_decoder.h"

namespace archive {

class OutputFile : public PlainSink {
 public:
  // Creates the temporary file for the target at the host path `target` (which may exist only
  // when `may_exist` says so), buffered with `buffer_size` bytes; with `flush_out` its data is
  // put on the disk before it is named. Replacing an existing target keeps that file's
  // permissions (write permission added back when `replace_read_only` lets a read-only target
  // be replaced). Nothing when the target is a folder, a read-only file that may not be
  // replaced, or the file cannot be created.
  static std::unique_ptr<OutputFile> Create(const std::string& target, bool may_exist,
                                            int32_t buffer_size, bool flush_out,
                                            bool replace_read_only);
  // Removes the temporary file unless it was committed.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffers `size` bytes; fewer are accepted when a write to the file fails.
  size_t Write(const uint8_t* data, size_t size) override;
  // Writes out what is buffered; raises ECantWriteUCF when the file refuses it.
  void Finish();
  // Sets the file's modification time from a DOS date-time stamp (nothing for one that is not a
  // date).
  void SetDate(uint32_t stamp);
  // Gives the file the attributes of its archive entry (platform/file_attributes.h).
  void SetAttributes(uint32_t external_attributes, uint16_t version_made_by);
  // Gives the file the target's name, replacing the target, and closes it; false when that
  // fails (the temporary file is then removed).
  bool Commit();

 private:
  OutputFile(int handle, std::string host_folder, std::string name, std::string host_target,
             int32_t buffer_size, bool flush_out);
  // Where the file can be reached by name now: its temporary name, or its descriptor's entry
  // in /proc for an unnamed file.
  std::string Path() const;
  // Gives an unnamed file the name `host_path`; false (with errno) when that fails.
  bool Link(const std::string& host_path) const;
  // Writes what is buffered and puts it on the disk when asked to.
  void FlushFile();

  int handle_;
  std::string host_folder_;  // the target's folder, ending in "/"
  std::string name_;         // the temporary file's name; empty while it has none
  std::string host_target_;
  std::optional<platform::THandleStream> file_;
  std::optional<TS_BufferStream> buffer_;
  bool committed_ = false;
};

}  // namespace archive

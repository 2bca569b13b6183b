/*
 * Sends each decoded block to the sink after an oversize check, then updates the caller's CRC and
 * byte counts and reports progress.
 */
#include "archive/decode/output_path.h"

#include "archive/decode/crc32.h"
#include "archive/errors.h"
#include "archive/helpers.h"

namespace archive {

void OutputPath::Write(const uint8_t* data, size_t size) {
  // Checked before writing, so bytes past the declared uncompressed size never reach the sink.
  if (written_ + static_cast<int64_t>(size) > uncompressed_size_) {
    throw EBiggerThanUncompressed("File is larger than uncompressed size!");
  }
  if (sink_.Write(data, size) != size) throw ECantWriteUCF("Cant write uncompressed file!");
  running_crc_ = CrcUpdate(running_crc_, data, size);
  written_ += static_cast<int64_t>(size);
  run_.total_written += static_cast<int64_t>(size);
  if (run_.on_file_percent_done) {
    run_.on_file_percent_done(CompressionPercent(uncompressed_size_, written_));
  }
  if (run_.on_total_percent_done) {
    run_.on_total_percent_done(ClampedPercent(run_.total_written, run_.total_to_write));
  }
}

}  // namespace archive

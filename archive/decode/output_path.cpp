#include "archive/decode/output_path.h"

#include "archive/decode/crc32.h"
#include "archive/errors.h"

namespace archive {

void OutputPath::Write(const uint8_t* data, size_t size) {
  if (written_ + static_cast<int64_t>(size) > uncompressed_size_) {
    throw EBiggerThanUncompressed("File is larger than uncompressed size!");
  }
  if (sink_.Write(data, size) != size) throw ECantWriteUCF("Cant write uncompressed file!");
  running_crc_ = CrcUpdate(running_crc_, data, size);
  written_ += static_cast<int64_t>(size);
  run_.total_written += static_cast<int64_t>(size);
}

}  // namespace archive

/*
 * Runs one entry's decoding: an optional password check leaves the ZipCrypto keys in their
 * post-header state, then Decode builds an InputPath and an OutputPath over the run's shared
 * buffers, the source, the sink and this decoder's CRC and byte count, and hands them to the
 * decoder for the entry's method.
 */
#include "archive/decode/entry_decoder.h"

#include "archive/decode/decoders.h"
#include "platform/user_interface.h"

namespace archive {

// kWindowBlockSize / 2 words make up the window block's 32780 bytes.
DecodeRun::DecodeRun()
    : window_(new uint16_t[kWindowBlockSize / 2]),
      input_(new uint8_t[kInputBlockSize]),
      output_(new uint8_t[kOutputBlockSize]) {}

EntryDecoder::EntryDecoder(DecodeRun& run, const EntryInfo& entry) : run_(run), entry_(entry) {}

bool EntryDecoder::CheckPassword(CompressedSource& source, std::string_view password) {
  uint8_t header[kEncryptionHeaderSize];
  source.Read(header, sizeof header);
  // With a data descriptor the CRC was not known when the header was written, so the check
  // byte is the high byte of the DOS time instead.
  uint8_t check_byte = entry_.HasDescriptor() ? static_cast<uint8_t>(entry_.dos_date_time >> 8)
                                              : static_cast<uint8_t>(entry_.crc32 >> 24);
  return TryPassword(keys_, password, header, check_byte);
}

void EntryDecoder::Decode(CompressedSource& source, PlainSink& sink) {
  running_crc_ = 0xFFFFFFFF;
  written_ = 0;
  int64_t data_size = entry_.compressed_size;
  ZipCrypto* keys = nullptr;
  if (entry_.Encrypted()) {
    // The stored size counts the 12-byte encryption header, which the source already stands past.
    data_size -= static_cast<int64_t>(kEncryptionHeaderSize);
    keys = &keys_;
  }
  // A stored size under 12 on an encrypted entry would go negative; it is read as no data.
  InputPath in(run_.Input(), source, data_size < 0 ? 0 : data_size, keys);
  OutputPath out(run_, sink, entry_.uncompressed_size, running_crc_, written_);

  switch (entry_.method) {
    case kStored:
      CopyStored(in, out, run_.Output());
      break;
    case kShrunk:
      Unshrink(in, out, run_.WindowWords());
      break;
    case kReducedFactor1:
    case kReducedFactor1 + 1:
    case kReducedFactor1 + 2:
    case kReducedFactor4:
      // Methods 2 to 5 give factors 1 to 4; method 4 gives factor 3.
      Unreduce(in, out, run_.Window(), entry_.method - 1, entry_.uncompressed_size);
      break;
    case kImploded:
      Explode(in, out, run_.Window(), entry_);
      break;
    case kDeflated:
      Inflate(in, out, run_.Window());
      break;
    default:
      // running_crc_ stays 0xFFFFFFFF, so Crc32() returns 0 and BytesWritten() stays 0.
      platform::Ui().ShowMessage("Unknown Compression Method", "Zip Error",
                                 platform::MessageIcon::None);
      break;
  }
}

}  // namespace archive

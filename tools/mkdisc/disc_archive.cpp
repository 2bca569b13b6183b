#include "tools/mkdisc/disc_archive.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace tools {
namespace {

// Record layouts (all numbers little-endian):
//
// local file header, 30 bytes + name:
//   0 signature  4 version needed  6 flags  8 method  10 time  12 date  14 CRC-32
//   18 compressed size  22 uncompressed size  26 name length  28 extra length
// central-directory file header, 46 bytes + name:
//   0 signature  4 version made by  6 version needed  8 flags  10 method  12 time  14 date
//   16 CRC-32  20 compressed size  24 uncompressed size  28 name length  30 extra length
//   32 comment length  34 first disk  36 internal attributes  38 external attributes
//   42 offset of the local header
// end of central directory, 22 bytes:
//   0 signature  4 this disk  6 disk of the directory  8 entries on this disk  10 entries
//   12 directory size  16 directory offset  20 comment length

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kVersionStored = 10;    // 1.0: stored data
constexpr std::uint16_t kVersionDeflated = 20;  // 2.0: deflate
constexpr std::uint16_t kMadeOnUnix = (3 << 8) | 20;
constexpr std::uint16_t kUtf8NameFlag = 1 << 11;
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::int64_t kOffsetLimit = std::int64_t{1} << 32;
constexpr std::size_t kChunk = 1 << 20;

// DOS stamps reach from 1980 to 2107; times outside are given the nearest end.
constexpr std::uint32_t kFirstStamp = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00
constexpr std::uint32_t kLastStamp = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                     (59u << 5) | 29u;  // 2107-12-31 23:59:58

struct Entry {
  const ContentFile* file;
  std::uint16_t method = kMethodStored;
  std::uint16_t flags = 0;
  std::uint32_t stamp = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::int64_t offset = 0;  // of the local header, from the start of the disc's file
};

class Record {
 public:
  void U16(std::uint16_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Text(const std::string& text) { bytes_ += text; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

[[noreturn]] void WriteFailed() {
  throw DiscError(std::string("cannot write the disc: ") + std::strerror(errno));
}

void Put(std::FILE* out, const void* data, std::size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, out) != size) WriteFailed();
}

std::int64_t Tell(std::FILE* out) {
  const std::int64_t position = ftello(out);
  if (position < 0) WriteFailed();
  return position;
}

void SeekTo(std::FILE* out, std::int64_t position) {
  if (fseeko(out, position, SEEK_SET) != 0) WriteFailed();
}

void CheckOffset(std::int64_t position) {
  if (position >= kOffsetLimit)
    throw DiscError("the disc's file would reach 4 GiB, beyond what the archive's offsets hold");
}

std::uint32_t DosStamp(std::time_t modified) {
  if (std::uint32_t stamp = platform::FileTimeToDosDateTime(modified)) return stamp;
  std::tm local{};
  return localtime_r(&modified, &local) == nullptr || local.tm_year < 80 ? kFirstStamp : kLastStamp;
}

bool NeedsUtf8Flag(const std::string& name) {
  for (unsigned char c : name)
    if (c >= 0x80) return true;
  return false;
}

std::uint16_t VersionNeeded(const Entry& entry) {
  return entry.method == kMethodDeflated ? kVersionDeflated : kVersionStored;
}

Record LocalHeader(const Entry& entry, std::uint32_t signature) {
  Record r;
  r.U32(signature);
  r.U16(VersionNeeded(entry));
  r.U16(entry.flags);
  r.U16(entry.method);
  r.U32(entry.stamp);  // time in the low word, date in the high word
  r.U32(entry.crc);
  r.U32(entry.compressed);
  r.U32(static_cast<std::uint32_t>(entry.file->stamp.size));
  r.U16(static_cast<std::uint16_t>(entry.file->name.size()));
  r.U16(0);
  r.Text(entry.file->name);
  return r;
}

Record CentralHeader(const Entry& entry, std::uint32_t signature) {
  const ContentFile& file = *entry.file;
  // Info-ZIP's form for a Unix file: the mode in the high word, the DOS read-only bit when the
  // owner may not write.
  const std::uint32_t external =
      (file.stamp.mode << 16) | ((file.stamp.mode & 0200) ? 0 : kDosReadOnly);
  Record r;
  r.U32(signature);
  r.U16(kMadeOnUnix);
  r.U16(VersionNeeded(entry));
  r.U16(entry.flags);
  r.U16(entry.method);
  r.U32(entry.stamp);
  r.U32(entry.crc);
  r.U32(entry.compressed);
  r.U32(static_cast<std::uint32_t>(file.stamp.size));
  r.U16(static_cast<std::uint16_t>(file.name.size()));
  r.U16(0);  // extra field
  r.U16(0);  // comment
  r.U16(0);  // first disk
  r.U16(0);  // internal attributes
  r.U32(external);
  r.U32(static_cast<std::uint32_t>(entry.offset));
  r.Text(file.name);
  return r;
}

// Deflates the file into `out`; returns the compressed size, or nothing as soon as the
// compressed data is not smaller than the file (then it is stored instead).
std::optional<std::uint64_t> Deflate(SourceFile& in, std::FILE* out, std::uint64_t size,
                                     std::uint32_t& crc) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw DiscError("zlib cannot start deflating");
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, deflateEnd);
  auto input = std::make_unique<unsigned char[]>(kChunk);
  auto output = std::make_unique<unsigned char[]>(kChunk);
  std::uint64_t written = 0;
  crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const std::size_t got = in.Read(input.get(), kChunk);
    crc = static_cast<std::uint32_t>(crc32(crc, input.get(), static_cast<uInt>(got)));
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = input.get();
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = output.get();
      z.avail_out = kChunk;
      deflate(&z, flush);
      const std::size_t produced = kChunk - z.avail_out;
      written += produced;
      if (written >= size) return std::nullopt;
      Put(out, output.get(), produced);
    } while (z.avail_out == 0);
  }
  return written;
}

void Store(SourceFile& in, std::FILE* out, std::uint32_t& crc) {
  auto buffer = std::make_unique<unsigned char[]>(kChunk);
  crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  while (const std::size_t got = in.Read(buffer.get(), kChunk)) {
    crc = static_cast<std::uint32_t>(crc32(crc, buffer.get(), static_cast<uInt>(got)));
    Put(out, buffer.get(), got);
  }
}

// Writes the entry's local header and data at the end of `out`.
void WriteEntry(std::FILE* out, Entry& entry, std::uint32_t signature) {
  entry.offset = Tell(out);
  CheckOffset(entry.offset);
  entry.stamp = DosStamp(entry.file->stamp.modified.tv_sec);
  entry.flags = NeedsUtf8Flag(entry.file->name) ? kUtf8NameFlag : 0;
  const std::string header = LocalHeader(entry, signature).Bytes();  // sizes filled in below
  Put(out, header.data(), header.size());
  const std::int64_t data = Tell(out);

  SourceFile in(entry.file->path, entry.file->stamp);
  if (std::optional<std::uint64_t> compressed =
          Deflate(in, out, entry.file->stamp.size, entry.crc)) {
    entry.method = kMethodDeflated;
    entry.compressed = static_cast<std::uint32_t>(*compressed);
  } else {
    SeekTo(out, data);
    in.Rewind();
    Store(in, out, entry.crc);
    entry.method = kMethodStored;
    // The stored bytes cover what the deflate attempt wrote: it stopped short of the size.
    entry.compressed = static_cast<std::uint32_t>(entry.file->stamp.size);
  }
  const std::int64_t end = Tell(out);
  CheckOffset(end);
  SeekTo(out, entry.offset);
  const std::string done = LocalHeader(entry, signature).Bytes();
  Put(out, done.data(), done.size());
  SeekTo(out, end);
}

}  // namespace

void WriteDiscArchive(std::FILE* out, const std::vector<ContentFile>& files,
                      const RecordSignatures& signatures) {
  if (files.size() > 0xFFFF)
    throw DiscError("the content folder holds more than 65535 files, more than an archive lists");
  std::vector<Entry> entries;
  for (const ContentFile& file : files) {
    entries.push_back(Entry{&file});
    WriteEntry(out, entries.back(), signatures.local);
  }
  const std::int64_t directory = Tell(out);
  for (const Entry& entry : entries) {
    const std::string header = CentralHeader(entry, signatures.central).Bytes();
    Put(out, header.data(), header.size());
  }
  const std::int64_t directory_end = Tell(out);
  CheckOffset(directory_end + 22);

  Record end;
  end.U32(signatures.end);
  end.U16(0);
  end.U16(0);
  end.U16(static_cast<std::uint16_t>(entries.size()));
  end.U16(static_cast<std::uint16_t>(entries.size()));
  end.U32(static_cast<std::uint32_t>(directory_end - directory));
  end.U32(static_cast<std::uint32_t>(directory));
  end.U16(0);
  Put(out, end.Bytes().data(), end.Bytes().size());
}

}  // namespace tools

// Writes small ZIP archives byte by byte for the directory tests, with every field under the
// test's control: stored data only, offsets optionally left relative to a prefix, signatures
// replaceable, records that may be damaged afterwards.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "archive/decode/crc32.h"
#include "archive/zip_records.h"

namespace archive::testing {

// A DOS date-time stamp of the given fields, unchecked.
inline uint32_t Stamp(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 |
                               minute << 5 | second / 2);
}

struct EntrySpec {
  std::string name{};  // the stored bytes
  std::string data{};  // stored as it is (method 0)
  // The size the records give for the data unpacked; the data's own size when 0.
  uint32_t uncompressed_size = 0;
  uint16_t flags = 0;
  uint32_t date_time = Stamp(2020, 6, 15, 12, 30, 0);
  uint32_t external_attributes = 0x20;
  uint16_t version_made_by = 20;
  std::string comment{};
  std::string extra{};
  uint16_t disk = 0;
};

struct RecordSignatures {
  uint32_t central = kCentralSignature;
  uint32_t local = kLocalSignature;
  uint32_t end = kEndSignature;
};

inline void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// CRC-32 of the stored data, so that the records look like a real tool's.
inline uint32_t Crc32(const std::string& data) {
  return ~CrcUpdate(kCrcStart, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

inline uint32_t UncompressedSize(const EntrySpec& e) {
  return e.uncompressed_size != 0 ? e.uncompressed_size : static_cast<uint32_t>(e.data.size());
}

// The fields a local header and a central record share, from the version needed to extract
// to the length of the extra field.
inline void PutCommonFields(std::string& out, const EntrySpec& e) {
  Put16(out, 20);
  Put16(out, e.flags);
  Put16(out, 0);
  Put32(out, e.date_time);
  Put32(out, Crc32(e.data));
  Put32(out, static_cast<uint32_t>(e.data.size()));
  Put32(out, UncompressedSize(e));
  Put16(out, static_cast<uint32_t>(e.name.size()));
  Put16(out, static_cast<uint32_t>(e.extra.size()));
}

inline std::string LocalHeader(const EntrySpec& e, const RecordSignatures& s = {}) {
  std::string out;
  Put32(out, s.local);
  PutCommonFields(out, e);
  return out + e.name + e.extra;
}

inline std::string CentralRecord(const EntrySpec& e, uint32_t local_offset,
                                 const RecordSignatures& s = {}) {
  std::string out;
  Put32(out, s.central);
  Put16(out, e.version_made_by);
  PutCommonFields(out, e);
  Put16(out, static_cast<uint32_t>(e.comment.size()));
  Put16(out, e.disk);
  Put16(out, 0);
  Put32(out, e.external_attributes);
  Put32(out, local_offset);
  return out + e.name + e.extra + e.comment;
}

struct EndSpec {
  uint16_t this_disk = 0;
  uint16_t start_disk = 0;
  uint16_t total_entries = 0;
  uint32_t central_size = 0;
  uint32_t central_offset = 0;
  std::string comment;
};

inline std::string EndRecord(const EndSpec& e, const RecordSignatures& s = {}) {
  std::string out;
  Put32(out, s.end);
  Put16(out, e.this_disk);
  Put16(out, e.start_disk);
  Put16(out, e.total_entries);
  Put16(out, e.total_entries);
  Put32(out, e.central_size);
  Put32(out, e.central_offset);
  Put16(out, static_cast<uint32_t>(e.comment.size()));
  return out + e.comment;
}

// The parts of an archive: local headers with their data, the central directory and the end
// record, kept apart so that tests can cut or damage them.
struct ZipParts {
  std::string locals;
  std::string central;
  std::string end;
  std::string All() const { return locals + central + end; }
};

// An archive of `entries` behind `prefix`; offsets count the prefix unless `relative`.
inline ZipParts MakeZip(const std::vector<EntrySpec>& entries, const std::string& comment = "",
                        const std::string& prefix = "", bool relative = false,
                        const RecordSignatures& s = {}) {
  ZipParts zip;
  zip.locals = prefix;
  const uint32_t base = relative ? static_cast<uint32_t>(prefix.size()) : 0;
  for (const EntrySpec& e : entries) {
    const auto offset = static_cast<uint32_t>(zip.locals.size()) - base;
    zip.locals += LocalHeader(e, s) + e.data;
    if (e.flags & 0x0008) zip.locals += std::string(16, 'D');
    zip.central += CentralRecord(e, offset, s);
  }
  EndSpec end;
  end.total_entries = static_cast<uint16_t>(entries.size());
  end.central_size = static_cast<uint32_t>(zip.central.size());
  end.central_offset = static_cast<uint32_t>(zip.locals.size()) - base;
  end.comment = comment;
  zip.end = EndRecord(end, s);
  return zip;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace archive::testing

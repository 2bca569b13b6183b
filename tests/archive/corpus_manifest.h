// The ZIP corpus of archives made by other tools (YESARIA_CORPUS/zip) and the expected values of
// its MANIFEST.tsv, one row per entry.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace archive::testing {

struct CorpusEntry {
  std::string archive{};  // the file name; the parts of a set joined by " + "
  std::string name{};     // as stored, "/" between folders, UTF-8
  int method = 0;
  int flags = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t crc32 = 0;
  std::string password{};  // of an encrypted entry
  int disk = -1;           // the disk of a set it starts on; -1 when the manifest does not say
};

inline std::string CorpusZipFolder() {
  const char* corpus = std::getenv("YESARIA_CORPUS");
  return corpus ? std::string(corpus) + "/zip" : "";
}

// Every row of the manifest in its order; an archive without entries has one row, with an
// empty name.
inline std::vector<CorpusEntry> CorpusRows() {
  std::ifstream in(CorpusZipFolder() + "/MANIFEST.tsv");
  std::vector<CorpusEntry> rows;
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    fields.resize(11);
    CorpusEntry e;
    e.archive = fields[0];
    e.name = fields[1];
    if (!e.name.empty()) {
      e.method = std::stoi(fields[2]);
      e.flags = std::stoi(fields[3], nullptr, 16);
      e.compressed_size = static_cast<uint32_t>(std::stoul(fields[4]));
      e.uncompressed_size = static_cast<uint32_t>(std::stoul(fields[5]));
      e.crc32 = static_cast<uint32_t>(std::stoul(fields[6], nullptr, 16));
      e.password = fields[7];
      // The note ends in "; disk N" for an entry of a set.
      const std::size_t disk = fields[10].rfind("; disk ");
      if (disk != std::string::npos) e.disk = std::stoi(fields[10].substr(disk + 7));
    }
    rows.push_back(e);
  }
  return rows;
}

// Every entry row of the manifest (archives without entries have none).
inline std::vector<CorpusEntry> CorpusEntries() {
  std::vector<CorpusEntry> entries;
  for (const CorpusEntry& row : CorpusRows())
    if (!row.name.empty()) entries.push_back(row);
  return entries;
}

// Every archive of the manifest by file name, with its entries in the manifest's order (none
// for an archive without entries).
inline std::map<std::string, std::vector<CorpusEntry>> CorpusArchives() {
  std::map<std::string, std::vector<CorpusEntry>> archives;
  for (const CorpusEntry& row : CorpusRows()) {
    std::vector<CorpusEntry>& entries = archives[row.archive];
    if (!row.name.empty()) entries.push_back(row);
  }
  return archives;
}

}  // namespace archive::testing

// The ZIP corpus of archives made by other tools (YESARIA_CORPUS/zip) and the expected values of
// its MANIFEST.tsv, one row per entry.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace archive::testing {

struct CorpusEntry {
  std::string archive;  // the file name; the parts of a set joined by " + "
  std::string name;     // as stored, "/" between folders, UTF-8
  int method = 0;
  int flags = 0;
  uint32_t uncompressed_size = 0;
  uint32_t crc32 = 0;
  std::string password;  // of an encrypted entry
};

inline std::string CorpusZipFolder() {
  const char* corpus = std::getenv("YESARIA_CORPUS");
  return corpus ? std::string(corpus) + "/zip" : "";
}

// Every entry row of the manifest (archives without entries have none).
inline std::vector<CorpusEntry> CorpusEntries() {
  std::ifstream in(CorpusZipFolder() + "/MANIFEST.tsv");
  std::vector<CorpusEntry> entries;
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    fields.resize(8);
    if (fields[1].empty()) continue;
    CorpusEntry e;
    e.archive = fields[0];
    e.name = fields[1];
    e.method = std::stoi(fields[2]);
    e.flags = std::stoi(fields[3], nullptr, 16);
    e.uncompressed_size = static_cast<uint32_t>(std::stoul(fields[5]));
    e.crc32 = static_cast<uint32_t>(std::stoul(fields[6], nullptr, 16));
    e.password = fields[7];
    entries.push_back(e);
  }
  return entries;
}

}  // namespace archive::testing

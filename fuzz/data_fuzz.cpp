// Any bytes as an Access file: opened, every table of it read row by row, then the catalogue
// screen's record source run over it, as the viewer and `mkcatalogue dump` do. A damaged file
// must end in a DataError, never in a signal or unbounded memory.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer/shell/data/access_file.h"
#include "viewer/shell/data/database.h"

namespace {

// libmdb reads from a file: each input is written to one of this process's own.
std::string InputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("data_fuzz." + std::to_string(getpid()) + ".mdb"))
          .string();
  return path;
}

void ReadEverything(const std::string& path) {
  viewer::AccessFile file(path, "fuzz.mdb");
  std::vector<viewer::Variant> row;
  for (const std::string& name : file.TableNames()) {
    try {
      viewer::AccessTable table(file, name);
      while (table.Next(row)) {
      }
    } catch (const viewer::DataError&) {
      // One damaged table leaves the others readable.
    }
  }
  auto database = viewer::Database::Open(path, "fuzz.mdb");
  database->Run("Select * from catalogo order by grupo,num", {});
  database->Run("Select * from catalogo where grupo = ? and num = ?", {"01", "101"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    ReadEverything(path);
  } catch (const viewer::DataError&) {
  }
  std::filesystem::remove(path);
  return 0;
}

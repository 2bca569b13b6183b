// mkcatalogue: builds the catalogue database from the workshop's CSV file, and prints any
// record source of an Access file as CSV through the viewer's own data control.
//
//   mkcatalogue build CATALOGUE.csv OUT.mdb [--force]
//   mkcatalogue dump FILE.mdb [--sql STATEMENT]

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/shell/data/data_control.h"

namespace {

constexpr char kUsage[] =
    "usage: mkcatalogue build CATALOGUE.csv OUT.mdb [--force]\n"
    "       mkcatalogue dump FILE.mdb [--sql STATEMENT]\n";
constexpr char kDefaultStatement[] = "Select * from catalogo order by grupo,num";

class ToolError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) throw ToolError(SystemError("cannot read", path));
  return text.str();
}

// Now, as Jet keeps dates: local time in days from 30 December 1899.
double Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  constexpr double kDaysFrom1899To1970 = 25569;
  return kDaysFrom1899To1970 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
}

// Writes `bytes` to a temporary file beside `path` and renames it into place, so a reader
// never sees half a file; an existing file is replaced only when `replace` is set.
void WriteInPlace(const std::string& path, const std::string& bytes, bool replace) {
  std::filesystem::path target(path);
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temporary.data());
  if (fd < 0) throw ToolError(SystemError("cannot create a file beside", path));
  mode_t mask = umask(0);
  umask(mask);
  bool written = fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; written && done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  written = written && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written) {
    std::string message = SystemError("cannot write", temporary);
    unlink(temporary.c_str());
    throw ToolError(message);
  }
  int renamed =
      replace ? rename(temporary.c_str(), path.c_str())
              : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (renamed != 0) {
    std::string message = errno == EEXIST ? path + " exists; use --force to replace it"
                                          : SystemError("cannot write", path);
    unlink(temporary.c_str());
    throw ToolError(message);
  }
}

int Build(const std::string& csv_path, const std::string& out_path, bool force) {
  if (!force && std::filesystem::exists(out_path)) {
    throw ToolError(out_path + " exists; use --force to replace it");
  }
  tools::Catalogue catalogue = tools::ReadCatalogue(ReadFile(csv_path));
  for (const tools::CatalogueProblem& problem : catalogue.problems) {
    std::cerr << csv_path << ":" << problem.line << ": " << problem.message << "\n";
  }
  if (!catalogue.problems.empty()) {
    std::cerr << "mkcatalogue: " << catalogue.problems.size() << " problem"
              << (catalogue.problems.size() == 1 ? "" : "s") << "; " << out_path
              << " not written\n";
    return 1;
  }
  WriteInPlace(out_path, tools::jet4::WriteDatabase(catalogue.tables, Today()), force);
  std::cout << out_path << ": " << catalogue.tables[0].rows.size() << " rows in catalogo\n";
  return 0;
}

std::string CsvValue(const viewer::Variant& value) {
  if (value.IsNull()) return {};
  if (value.IsText()) return tools::CsvField(value.Text());
  if (value.IsNumber()) {
    std::array<char, 400> text;
    double number = value.Number() == 0 ? 0.0 : value.Number();  // no "-0"
    auto end =
        std::to_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed).ptr;
    return std::string(text.data(), end);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : value.GetBytes()) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

// Nulls are empty fields; an empty text is "" so that it stays apart from them.
int Dump(const std::string& path, const std::string& statement) {
  // The data control names its file as the viewer does, by a DOS path.
  const std::optional<std::string> dos_path = platform::DosPath(path);
  if (!dos_path) throw ToolError(path + " lies on no drive of the drive table");
  viewer::DataControl data;
  data.SetDatabaseName(*dos_path);
  data.SetRecordSource(statement);
  data.Refresh();
  viewer::Recordset& records = data.Recordset();
  std::string line;
  for (std::size_t i = 0; i < records.FieldCount(); ++i) {
    line += (i ? "," : "") + tools::CsvField(records.FieldName(i));
  }
  std::cout << line << "\n";
  for (; !records.Eof(); records.MoveNext()) {
    line.clear();
    for (std::size_t i = 0; i < records.FieldCount(); ++i) {
      line += (i ? "," : "") + CsvValue(records.FieldAt(i).Value());
    }
    std::cout << line << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args.size() <= 4 && args[0] == "build") {
      bool force = args.size() == 4 && args[3] == "--force";
      if (args.size() == 3 || force) return Build(args[1], args[2], force);
    } else if (args.size() == 2 && args[0] == "dump") {
      return Dump(args[1], kDefaultStatement);
    } else if (args.size() == 4 && args[0] == "dump" && args[2] == "--sql") {
      return Dump(args[1], args[3]);
    }
  } catch (const platform::Exception& error) {
    std::cerr << "mkcatalogue: " << error.Message() << "\n";
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}

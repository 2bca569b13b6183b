// mkcatalogue: builds the catalogue database from the workshop's CSV file, writes that CSV back
// from a database, and prints any record source of an Access file as CSV through the viewer's
// own data control.
//
//   mkcatalogue build CATALOGUE.csv OUT.mdb [--force]
//   mkcatalogue export FILE.mdb OUT.csv [--force]
//   mkcatalogue dump FILE.mdb [--sql STATEMENT]

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tools/common/tool_options.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/shell/data/access_file.h"
#include "viewer/shell/data/data_control.h"
#include "viewer/shell/data/names.h"

namespace {

constexpr char kUsage[] =
    "usage: mkcatalogue build CATALOGUE.csv OUT.mdb [--force]\n"
    "       mkcatalogue export FILE.mdb OUT.csv [--force]\n"
    "       mkcatalogue dump FILE.mdb [--sql STATEMENT]\n"
    "\n"
    "build   checks the whole CSV file (header grupo,num,Titulo,medidas,precio) and writes\n"
    "        the catalogue database OUT.mdb; each problem is reported as FILE:LINE and\n"
    "        nothing is written when there is one\n"
    "export  writes the catalogue of an Access database as the CSV file that build reads\n"
    "dump    prints a record source of an Access database as CSV, read as the viewer reads\n"
    "        it (default: the catalogue, by group and number)\n"
    "\n"
    "  --force          replace an existing OUT.mdb or OUT.csv\n"
    "  --sql STATEMENT  the record source to dump (one SELECT)\n"
    "  -h, --help       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "Exit status: 0 done; 1 a problem with the files; 2 usage error.\n";
constexpr char kDefaultStatement[] = "Select * from catalogo order by grupo,num";

class ToolError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Now, as Jet keeps dates: local time in days from 30 December 1899.
double Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  constexpr double kDaysFrom1899To1970 = 25569;
  return kDaysFrom1899To1970 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;
}

// A file written under a temporary name beside `path` and renamed into place by Commit, so a
// reader never sees half a file; removed when it is not committed.
class FileInPlace {
 public:
  explicit FileInPlace(const std::string& path)
      : path_(path),
        temporary_((std::filesystem::path(path).parent_path() /
                    ("." + std::filesystem::path(path).filename().string() + ".XXXXXX"))
                       .string()) {
    fd_ = mkstemp(temporary_.data());
    if (fd_ < 0) throw ToolError(SystemError("cannot create a file beside", path));
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) Failed();
  }
  ~FileInPlace() {
    if (fd_ >= 0) {
      close(fd_);
      unlink(temporary_.c_str());
    }
  }
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;

  // Writes `bytes` at `offset`.
  void WriteAt(std::uint64_t offset, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n =
          pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Failed();
      done += static_cast<std::size_t>(n);
    }
  }

  // Puts the file on the disk under its name; an existing file is replaced only when
  // `replace` is set.
  void Commit(bool replace) {
    if (fsync(fd_) != 0) Failed();
    int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
      unlink(temporary_.c_str());
      throw ToolError(SystemError("cannot write", temporary_));
    }
    int renamed = replace ? rename(temporary_.c_str(), path_.c_str())
                          : renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(),
                                      RENAME_NOREPLACE);
    if (renamed != 0) {
      std::string message = errno == EEXIST ? path_ + " exists; use --force to replace it"
                                            : SystemError("cannot write", path_);
      unlink(temporary_.c_str());
      throw ToolError(message);
    }
  }

 private:
  [[noreturn]] void Failed() const { throw ToolError(SystemError("cannot write", temporary_)); }

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

// The database's pages, each written at its place in the file.
class FilePages : public tools::jet4::PageSink {
 public:
  explicit FilePages(FileInPlace& file) : file_(file) {}
  void Put(std::uint32_t number, const std::string& page) override {
    file_.WriteAt(std::uint64_t{number} * page.size(), page);
  }

 private:
  FileInPlace& file_;
};

// Checks what is about to be written: not the file being read (which it would replace), and
// not an existing file without --force.
void CheckOutput(const std::string& input, const std::string& output, bool force) {
  struct stat in, out;
  if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    throw ToolError(output + " is the file being read: name another file to write");
  }
  if (!force && std::filesystem::exists(output)) {
    throw ToolError(output + " exists; use --force to replace it");
  }
}

int Build(const std::string& csv_path, const std::string& out_path, bool force) {
  std::ifstream in(csv_path, std::ios::binary);
  if (!in) throw ToolError(SystemError("cannot read", csv_path));
  CheckOutput(csv_path, out_path, force);
  FileInPlace file(out_path);
  FilePages pages(file);
  tools::jet4::DatabaseWriter writer(pages, tools::CatalogueTables(), Today());
  std::size_t problems = 0;
  const std::size_t rows = tools::ReadCatalogue(
      in,
      [&](const std::vector<tools::jet4::Cell>& row) {
        if (problems == 0) writer.AddRow(0, row);
      },
      [&](const tools::CatalogueProblem& problem) {
        ++problems;
        // One write per problem: a file with a million of them still reports them quickly.
        std::cerr << csv_path + ":" + std::to_string(problem.line) + ": " + problem.message + "\n";
      });
  if (problems != 0) {
    std::cerr << "mkcatalogue: " << problems << " problem" << (problems == 1 ? "" : "s") << "; "
              << out_path << " not written\n";
    return 1;
  }
  writer.Finish();
  file.Commit(force);
  std::cout << out_path << ": " << rows << " rows in catalogo\n";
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
std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i)
    line += (i ? "," : "") + fields[i];
  return line + "\n";
}

// Writes the catalogue of an Access file as the CSV that build reads: the columns the viewer
// uses, in the order the file holds the rows. Other tables are named and left out.
int Export(const std::string& mdb_path, const std::string& csv_path, bool force) {
  viewer::AccessFile database(mdb_path);
  CheckOutput(mdb_path, csv_path, force);
  const std::vector<std::string>& names = database.TableNames();
  auto catalogue = std::find_if(names.begin(), names.end(), [](const std::string& name) {
    return viewer::FoldName(name) == viewer::FoldName("Catalogo");
  });
  if (catalogue == names.end()) {
    throw ToolError(mdb_path + " has no table Catalogo, which holds the catalogue");
  }
  viewer::AccessTable table(database, *catalogue);
  const std::vector<tools::jet4::Table> tables = tools::CatalogueTables();
  std::vector<std::size_t> positions;  // of the catalogue's columns among the table's
  std::vector<std::string> header;
  for (const tools::jet4::Column& wanted : tables[0].columns) {
    auto column = std::find_if(
        table.Columns().begin(), table.Columns().end(), [&](const viewer::AccessColumn& column) {
          return viewer::FoldName(column.name) == viewer::FoldName(wanted.name);
        });
    if (column == table.Columns().end()) {
      throw ToolError(mdb_path + ": table " + *catalogue + " has no column " + wanted.name +
                      "; the catalogue needs grupo, num, Titulo, medidas and precio");
    }
    positions.push_back(static_cast<std::size_t>(column - table.Columns().begin()));
    header.push_back(wanted.name);
  }

  FileInPlace file(csv_path);
  // A byte-order mark, so that spreadsheets open the file as UTF-8.
  std::string text = "\xEF\xBB\xBF" + CsvLine(header);
  std::uint64_t written = 0;
  std::size_t rows = 0;
  std::vector<viewer::Variant> row;
  std::vector<std::string> fields(positions.size());
  while (table.Next(row)) {
    for (std::size_t i = 0; i < positions.size(); ++i)
      fields[i] = CsvValue(row[positions[i]]);
    text += CsvLine(fields);
    ++rows;
    if (text.size() >= (1 << 16)) {
      file.WriteAt(written, text);
      written += text.size();
      text.clear();
    }
  }
  file.WriteAt(written, text);
  file.Commit(force);
  std::cout << csv_path << ": " << rows << " rows of " << *catalogue << "\n";
  std::vector<std::string> others;
  for (const std::string& name : names) {
    if (name != *catalogue) others.push_back(name);
  }
  if (!others.empty()) {
    std::string list;
    for (std::size_t i = 0; i < others.size(); ++i)
      list += (i == 0 ? "" : i + 1 == others.size() ? " and " : ", ") + others[i];
    const bool one = others.size() == 1;
    std::cerr << "mkcatalogue: note: " << (one ? "the table " : "the tables ") << list << " of "
              << mdb_path << (one ? " is" : " are") << " not part of the catalogue and "
              << (one ? "was" : "were") << " left out\n";
  }
  return 0;
}

int Dump(const std::string& path, const std::string& statement) {
  // The data control names its file as the viewer does, by a DOS path.
  const std::optional<std::string> dos_path = platform::DosPath(path);
  if (!dos_path) throw ToolError(path + " lies on no drive of the drive table");
  viewer::DataControl data;
  data.SetDatabaseName(*dos_path);
  data.SetRecordSource(statement);
  data.Refresh();
  viewer::Recordset& records = data.Recordset();
  std::vector<std::string> fields(records.FieldCount());
  for (std::size_t i = 0; i < records.FieldCount(); ++i)
    fields[i] = tools::CsvField(records.FieldName(i));
  std::cout << CsvLine(fields);
  for (; !records.Eof(); records.MoveNext()) {
    for (std::size_t i = 0; i < records.FieldCount(); ++i)
      fields[i] = CsvValue(records.FieldAt(i).Value());
    std::cout << CsvLine(fields);
  }
  return 0;
}

// Runs the command the split command line names.
int Run(const tools::CommandLine& line) {
  const std::vector<std::string>& operands = line.operands;
  const std::string command = operands.empty() ? "" : operands[0];
  if (command == "build" || command == "export") {
    if (operands.size() != 3) {
      throw tools::UsageError(command == "build" ? "build takes CATALOGUE.csv and OUT.mdb"
                                                 : "export takes FILE.mdb and OUT.csv");
    }
    if (line.Has("--sql")) throw tools::UsageError("--sql goes with dump");
    const bool force = line.Has("--force");
    return command == "build" ? Build(operands[1], operands[2], force)
                              : Export(operands[1], operands[2], force);
  }
  if (command == "dump") {
    if (operands.size() != 2) throw tools::UsageError("dump takes one FILE.mdb");
    if (line.Has("--force")) throw tools::UsageError("--force goes with build and export");
    return Dump(operands[1], line.Value("--sql").value_or(kDefaultStatement));
  }
  throw tools::UsageError(command.empty() ? "no command given" : "unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolInfo tool{"mkcatalogue", kUsage};
  return tools::RunTool(tool, {{{"--force"}}, {{"--sql"}, true}}, argc, argv,
                        [](const tools::CommandLine& line) {
                          try {
                            return Run(line);
                          } catch (const tools::UsageError&) {
                            throw;
                          } catch (const std::bad_alloc&) {
                            throw;  // RunTool reports it
                          } catch (const std::exception& error) {
                            std::cerr << "mkcatalogue: " << error.what() << "\n";
                            return 1;
                          }
                        });
}

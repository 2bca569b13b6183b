/*
 * Checks a data folder by reading it through the viewer's own data, photograph and picture code.
 * CheckDataFolder resolves the folder to a DOS-form path, and a Checker bound to that path and to
 * one DataReport then runs each check in turn. Every check appends its findings to the shared
 * report instead of stopping, so a single run lists every problem. Database runs first because its
 * list of pieces feeds Photographs, which runs last. Paths inside the checker are joined with
 * backslashes and turned into forward slashes only for messages.
 */
#include "tools/mkdisc/data_check.h"

#include <QString>
#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

#include "platform/paths.h"
#include "viewer/catalogue/photographs.h"
#include "viewer/shell/data/data_control.h"
#include "viewer/shell/data/data_error.h"
#include "viewer/shell/data/names.h"
#include "viewer/shell/forms/picture.h"

namespace tools {
namespace {

// The record sources the screens run, with the columns they read.
struct RecordSource {
  // Passed unchanged as the DataControl's record source.
  const char* statement;
  // Columns the result must contain; an empty list means only whether the source opens is checked.
  std::vector<const char*> columns;
};

const RecordSource kCatalogueSource{"Select * from catalogo order by grupo,num",
                                    {"grupo", "num", "Titulo", "medidas", "precio"}};
const RecordSource kOrderSource{"Pedido", {}};
constexpr char kDatabase[] = "Moldbase.mdb";

struct Piece {
  std::string group;
  std::string number;
};

// A path inside the data folder as messages show it.
std::string Shown(std::string name) {
  // For example, "Creditos\\doc1.rtf" is shown as "Creditos/doc1.rtf".
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string FirstBytes(const std::string& host_path, std::size_t count) {
  std::string bytes(count, '\0');
  std::ifstream in(host_path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Trimmed to what was actually read, so a short or unopenable file gives fewer bytes (possibly
  // none) and fails the callers' prefix tests instead of matching zero padding.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

class Checker {
 public:
  Checker(const std::string& dos_folder, DataReport& report)
      : folder_(dos_folder), report_(report) {}

  // The pieces of the catalogue (its rows but the groups' headings), or nothing when the
  // database cannot be used.
  std::optional<std::vector<Piece>> Database() {
    // Without the file, neither record source is opened, so this one error stands in for all of
    // the database's errors.
    if (!platform::FileExists(folder_ + "\\" + kDatabase)) {
      report_.errors.push_back(std::string("the data folder holds no ") + kDatabase +
                               ", the catalogue database: mkcatalogue build makes it");
      return std::nullopt;
    }
    viewer::DataControl catalogue, orders;
    // Both sources are opened before the results are combined, so the order source's errors are
    // reported even when the catalogue source fails.
    const bool opened = Opens(catalogue, kCatalogueSource);
    if (!Opens(orders, kOrderSource) || !opened) return std::nullopt;
    std::vector<Piece> pieces;
    for (viewer::Recordset& records = catalogue.Recordset(); !records.Eof(); records.MoveNext()) {
      auto text = [&](const char* column) {
        const viewer::Variant value = records.Fields(column).Value();
        // A value that is not text reads as an empty string.
        return value.IsText() ? value.Text() : std::string();
      };
      if (text("num") != "000") pieces.push_back({text("grupo"), text("num")});
    }
    return pieces;
  }

  // A picture the viewer shows: present, a JPEG, and one whose header the viewer reads.
  void Picture(const std::string& name) {
    const std::optional<std::string> host = platform::HostPath(folder_ + "\\" + name);
    // A name must both map to a host path and exist; either failure gives the same message.
    if (!host || !platform::FileExists(folder_ + "\\" + name)) {
      report_.errors.push_back(Shown(name) + " is missing from the data folder");
      return;
    }
    const std::string start = FirstBytes(*host, 8);
    // The PNG signature is tested first so that a renamed PNG gets its own message. Otherwise the
    // JPEG start bytes are tested, and only a file that passes both is decoded by the viewer,
    // where an empty natural size means the header was not read.
    if (start.starts_with("\x89PNG")) {
      report_.errors.push_back(Shown(name) +
                               " is a PNG picture under a JPEG name: save it as JPEG");
    } else if (!start.starts_with("\xFF\xD8\xFF")) {
      report_.errors.push_back(Shown(name) + " is no JPEG picture");
    } else if (viewer::forms::PictureFile(folder_ + "\\" + name).NaturalSize().isEmpty()) {
      report_.errors.push_back(Shown(name) +
                               " is a JPEG picture whose header the viewer cannot read");
    }
  }

  void Document(const std::string& name) {
    const std::optional<std::string> host = platform::HostPath(folder_ + "\\" + name);
    if (!host || !platform::FileExists(folder_ + "\\" + name)) {
      report_.errors.push_back(Shown(name) + " is missing from the data folder");
    } else if (!FirstBytes(*host, 5).starts_with("{\\rtf")) {
      report_.errors.push_back(Shown(name) + " is no RTF document (it must begin with {\\rtf)");
    }
  }

  // Every photograph is checked as a picture; each piece should have some, and each
  // photograph belong to one piece.
  void Photographs(const std::optional<std::vector<Piece>>& pieces) {
    const std::string folder = "yesaria\\";
    const std::vector<std::string> names = platform::ListFiles(folder_ + "\\" + folder + "*.jpg");
    for (const std::string& name : names)
      Picture(folder + name);
    if (!pieces) return;
    const viewer::Photographs photographs(folder_ + "\\" + folder);
    std::map<std::string, std::vector<std::string>> shown_by;  // photograph -> piece numbers
    for (const Piece& piece : *pieces) {
      // The largest count asks for every photograph whose name begins with the piece's number,
      // with no limit.
      const std::vector<std::string> own = photographs.Beginning(
          QString::fromStdString(piece.number), std::numeric_limits<std::size_t>::max());
      if (own.empty()) {
        report_.warnings.push_back("piece " + piece.group + " " + piece.number +
                                   " has no photograph in yesaria/");
      }
      for (const std::string& name : own) {
        std::vector<std::string>& numbers = shown_by[name];
        // The same number can appear in several groups; it is listed only once per photograph.
        if (std::find(numbers.begin(), numbers.end(), piece.number) == numbers.end())
          numbers.push_back(piece.number);
      }
    }
    for (const std::string& name : names) {
      auto pieces_shown = shown_by.find(name);
      if (pieces_shown == shown_by.end()) {
        report_.warnings.push_back("yesaria/" + name + " is the photograph of no piece");
      } else if (pieces_shown->second.size() > 1) {
        std::string numbers;
        for (const std::string& number : pieces_shown->second)
          numbers += (numbers.empty() ? "" : " and ") + number;
        report_.warnings.push_back("yesaria/" + name + " shows on the pages of " + numbers +
                                   ": a number that begins another takes its photographs too");
      }
    }
  }

 private:
  // Runs a record source on the database; false, with the errors reported, when it fails or
  // lacks a column.
  bool Opens(viewer::DataControl& data, const RecordSource& source) {
    // The database path and record source are set before Refresh, which raises DataError when the
    // source cannot be run.
    data.SetDatabaseName(folder_ + "\\" + kDatabase);
    data.SetRecordSource(source.statement);
    try {
      data.Refresh();
    } catch (const viewer::DataError& error) {
      report_.errors.push_back(std::string(kDatabase) + ": " + error.Message());
      return false;
    }
    const viewer::Recordset& records = data.Recordset();
    bool complete = true;
    for (const char* column : source.columns) {
      bool found = false;
      for (std::size_t i = 0; i < records.FieldCount(); ++i)
        found = found || viewer::FoldName(records.FieldName(i)) == viewer::FoldName(column);
      if (!found) {
        report_.errors.push_back(std::string(kDatabase) + ": the record source \"" +
                                 source.statement + "\" gives no column " + column);
        complete = false;
      }
    }
    return complete;
  }

  std::string folder_;
  DataReport& report_;
};

}  // namespace

DataReport CheckDataFolder(const std::filesystem::path& folder) {
  DataReport report;
  std::error_code error;
  // canonical reports failure through error rather than throwing; a path with no DOS form is
  // reported the same way.
  const std::optional<std::string> dos_folder =
      platform::DosPath(std::filesystem::canonical(folder, error).string());
  if (error || !dos_folder) {
    report.errors.push_back("the data folder " + folder.string() + " cannot be read");
    return report;
  }
  Checker checker(*dos_folder, report);
  // A nullopt here does not stop the remaining checks; it only skips matching photographs to
  // pieces.
  const std::optional<std::vector<Piece>> pieces = checker.Database();
  checker.Picture("sello.jpg");
  checker.Picture("sello3.jpg");
  for (const char* document :
       {"nombre.rtf", "creditos.rtf", "doc1.rtf", "doc2.rtf", "doc3.rtf", "doc4.rtf"})
    checker.Document(std::string("Creditos\\") + document);
  checker.Photographs(pieces);
  return report;
}

}  // namespace tools

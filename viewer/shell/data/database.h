// One Access file as the record sources see it: an in-memory SQLite database into which each
// table a record source names is copied from the file on first use. Text columns are declared
// with a collation of our own, FOLDCASE, so comparisons and ordering ignore the case of every
// letter (accented, Greek, Cyrillic too) as Jet does; numbers keep a numeric type. Used from
// one thread.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "viewer/shell/data/access_file.h"
#include "viewer/shell/data/recordset.h"

struct sqlite3;

namespace viewer {

class Database {
 public:
  // The database of the file at `path`, shared by every caller that names the same path while
  // the file stays unchanged (same inode, size and modification time); read anew once it has
  // changed. DataError when the file is missing, is no Access database or is damaged; messages
  // name the file as `shown_name`.
  static std::shared_ptr<Database> Open(const std::string& path, const std::string& shown_name);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs a record source: a table name of the file (any case) or one select statement whose
  // ? placeholders take `parameters` in order, always as bound values. DataError when the
  // statement fails, is not a select, names a table the file lacks, or the number of values
  // does not match.
  Recordset Run(const std::string& source, const std::vector<Variant>& parameters);

 private:
  struct Stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    bool operator==(const Stamp& other) const;
  };
  static Stamp StampOf(const std::string& path, const std::string& shown_name);

  Database(const std::string& path, const std::string& shown_name, Stamp stamp);
  void CopyTable(const std::string& name);
  void Execute(const std::string& sql);

  AccessFile file_;
  Stamp stamp_;
  sqlite3* db_ = nullptr;
  // The tables of the file by folded name, and those copied so far.
  std::map<std::string, std::string> tables_;
  std::set<std::string> copied_;
};

}  // namespace viewer

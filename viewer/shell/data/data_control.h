// The data control of a screen: a database file, a record source and the record set that a
// Refresh opens from them.
//
//   DataControl data;
//   data.SetDatabaseName("E:\\Yesaria\\Moldbase.mdb");
//   data.SetRecordSource("Select * from catalogo where grupo = ? and num = ?", {"01", "123"});
//   data.Refresh();
//   if (!data.Recordset().Eof()) price = data.Recordset().Fields("precio").Value();
//
// The database name is a DOS path; Refresh turns it into a host path through the platform's
// drive table. The record source is a table name of the file (any case) or one select
// statement. A value that comes from outside the program is never pasted into the statement:
// the statement carries a ? for it and the value goes, in order, into the list beside it, which
// is bound to the placeholders when Refresh runs the statement. Statements run in SQLite over
// copies of the tables they name (see database.h): text compares without regard to case, names
// of tables and columns too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "viewer/shell/data/data_error.h"
#include "viewer/shell/data/recordset.h"
#include "viewer/shell/data/variant.h"

namespace viewer {

class Database;

class DataControl {
 public:
  DataControl();
  ~DataControl();

  // The DOS path of the Access file; used by the next Refresh.
  void SetDatabaseName(std::string path) { database_name_ = std::move(path); }
  const std::string& DatabaseName() const { return database_name_; }

  // A table name or one select statement, with the values for its ? placeholders; used by
  // the next Refresh.
  void SetRecordSource(std::string source, std::vector<Variant> parameters = {});
  const std::string& RecordSource() const { return record_source_; }

  // Opens the record set anew for the current database name and record source; the first
  // record becomes current. On DataError the record set is left empty.
  void Refresh();

  // The record set of the last Refresh (empty before the first).
  viewer::Recordset& Recordset() { return recordset_; }

 private:
  std::string database_name_;
  std::string record_source_;
  std::vector<Variant> parameters_;
  std::shared_ptr<Database> database_;
  viewer::Recordset recordset_;
};

}  // namespace viewer

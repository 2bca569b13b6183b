/*
 * Opens a data control's record set: Refresh maps the DOS database name to a host file, gets the
 * shared Database for that file and runs the record source with its parameters.
 */
#include "viewer/shell/data/data_control.h"

#include <filesystem>

#include "platform/paths.h"
#include "viewer/shell/data/database.h"

namespace viewer {

DataControl::DataControl() = default;
DataControl::~DataControl() = default;

void DataControl::SetRecordSource(std::string source, std::vector<Variant> parameters) {
  record_source_ = std::move(source);
  parameters_ = std::move(parameters);
}

void DataControl::Refresh() {
  // Cleared first, so that any throw below leaves the record set empty.
  recordset_ = {};
  const std::optional<std::string> host = platform::HostPath(database_name_);
  std::error_code unreadable;
  if (!host || !std::filesystem::is_regular_file(*host, unreadable)) {
    throw DataError(FileNotFoundMessage(database_name_));
  }
  database_ = Database::Open(*host, database_name_);
  recordset_ = database_->Run(record_source_, parameters_);
}

}  // namespace viewer

#include "viewer/shell/data/data_control.h"

#include "viewer/shell/data/database.h"

namespace viewer {

DataControl::DataControl() = default;
DataControl::~DataControl() = default;

void DataControl::SetRecordSource(std::string source, std::vector<Variant> parameters) {
  record_source_ = std::move(source);
  parameters_ = std::move(parameters);
}

void DataControl::Refresh() {
  recordset_ = {};
  database_ = Database::Open(database_name_);
  recordset_ = database_->Run(record_source_, parameters_);
}

}  // namespace viewer

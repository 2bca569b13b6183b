// The one exception of the data controls, and the messages it carries: worded as the database
// engine words them on a Spanish system, each naming the file or table at fault.
#pragma once

#include <string>

#include "platform/exception.h"

namespace viewer {

class DataError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// `file` and `table` are named as the caller named them (the file by its DOS path).
std::string FileNotFoundMessage(const std::string& file);
std::string UnrecognizedFormatMessage(const std::string& file);
std::string DamagedFileMessage(const std::string& file);
std::string TableNotFoundMessage(const std::string& table);

}  // namespace viewer

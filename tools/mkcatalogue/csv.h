// Comma-separated values as RFC 4180 has them: fields separated by commas, records by line
// ends (CRLF or LF), a field in double quotes may hold commas, line ends and doubled quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace tools {

struct CsvRecord {
  int line;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

// A malformed file: the line and what is wrong there; the message is "line N: problem".
class CsvError : public platform::Exception {
 public:
  CsvError(int line, const std::string& problem)
      : Exception("line " + std::to_string(line) + ": " + problem),
        line_(line),
        problem_(problem) {}
  int Line() const { return line_; }
  const std::string& Problem() const { return problem_; }

 private:
  int line_;
  std::string problem_;
};

// The records of `text`; a leading UTF-8 byte-order mark is skipped. CsvError for a stray quote
// or a quoted field that never ends.
std::vector<CsvRecord> ReadCsv(std::string_view text);

// `text` as one field: in quotes when it is empty or holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);

}  // namespace tools

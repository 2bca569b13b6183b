// Comma-separated values as spreadsheets write them (RFC 4180): fields separated by one
// character, records by line ends (CRLF or LF); a field in double quotes may hold separators,
// line ends and doubled quotes. The separator is the one the first line uses: a comma, a
// semicolon (what spreadsheets set to languages with a decimal comma write) or a tab.
#pragma once

#include <istream>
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

// Reads records one at a time, holding one buffer and one record. A leading UTF-8 byte-order
// mark is skipped.
class CsvReader {
 public:
  // A record longer than this is refused: far beyond any catalogue line, and what a quote that
  // is never closed makes of the rest of a file.
  static constexpr std::size_t kLongestRecord = 1 << 16;

  explicit CsvReader(std::istream& in);

  // ',', ';' or '\t': the first of them on the first line outside quotes; ',' when there is
  // none.
  char Separator() const { return separator_; }

  // The next record; false at the end of the input. CsvError for a stray quote, a quoted field
  // that never ends, a record longer than kLongestRecord, or input that cannot be read.
  bool Next(CsvRecord& record);

 private:
  // Whether `need` bytes are there to read, reading more when they are not.
  bool Fill(std::size_t need);
  // The byte `ahead` bytes on, or -1 past the end.
  int Peek(std::size_t ahead = 0);
  char Take();
  [[noreturn]] void Fail(int line, const std::string& problem) const;
  void Append(std::string& field, char c, int record_line);

  std::istream& in_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t record_size_ = 0;
  bool at_end_ = false;
  int line_ = 1;
  char separator_ = ',';
};

// `text` as one field: in quotes when it is empty or holds a separator of any kind, a quote or
// a line end.
std::string CsvField(std::string_view text);

}  // namespace tools

#include "tools/mkcatalogue/csv.h"

namespace tools {

std::vector<CsvRecord> ReadCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<CsvRecord> records;
  int line = 1;
  std::size_t i = 0;
  auto fail = [&](const std::string& problem) { throw CsvError(line, problem); };
  auto at_line_end = [&] { return text[i] == '\n' || text.substr(i, 2) == "\r\n"; };
  while (i < text.size()) {
    CsvRecord record{line, {}};
    while (true) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        int opened_on = line;
        ++i;
        while (true) {
          if (i >= text.size()) {
            line = opened_on;
            fail("a quoted field is not closed");
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && !at_line_end()) {
          fail("text after a closing quote");
        }
      } else {
        while (i < text.size() && text[i] != ',' && !at_line_end()) {
          if (text[i] == '"') fail("a quote inside an unquoted field");
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (i < text.size()) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::string CsvField(std::string_view text) {
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace tools

/*
 * Reads a CSV stream record by record through a buffer refilled in chunks of 65536 bytes, and
 * quotes single fields for writing with CsvField. The constructor fills the buffer, skips a UTF-8
 * byte order mark and takes the separator from the first line. Next then walks the buffer with
 * Peek and Take, and errors are thrown as CsvError carrying their line.
 */
#include "tools/mkcatalogue/csv.h"

namespace tools {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

CsvReader::CsvReader(std::istream& in) : in_(in) {
  Fill(kBufferSize);
  if (std::string_view(buffer_).starts_with("\xEF\xBB\xBF")) position_ = 3;
  bool quoted = false;
  // Only the first line is scanned, and quoted text is skipped, so a comma inside a quoted header
  // name does not count.
  for (std::size_t i = position_; i < buffer_.size() && (quoted || buffer_[i] != '\n'); ++i) {
    const char c = buffer_[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';' || c == '\t')) {
      separator_ = c;
      break;
    }
  }
}

bool CsvReader::Fill(std::size_t need) {
  if (buffer_.size() - position_ >= need) return true;
  if (!at_end_) {
    // Consumed bytes are dropped before reading, so the buffer holds only unread data plus one
    // chunk.
    buffer_.erase(0, position_);
    position_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kBufferSize);
    in_.read(buffer_.data() + kept, static_cast<std::streamsize>(kBufferSize));
    const auto got = static_cast<std::size_t>(in_.gcount());
    buffer_.resize(kept + got);
    if (in_.bad()) Fail(line_, "the file cannot be read");
    at_end_ = got < kBufferSize;
  }
  return buffer_.size() - position_ >= need;
}

int CsvReader::Peek(std::size_t ahead) {
  // Bytes are widened as unsigned, so one of 0x80 or above is never taken for -1, the end.
  return Fill(ahead + 1) ? static_cast<unsigned char>(buffer_[position_ + ahead]) : -1;
}

char CsvReader::Take() {
  const char c = buffer_[position_++];
  // Newlines inside quotes count too, so the lines reported are the file's physical lines.
  if (c == '\n') ++line_;
  return c;
}

void CsvReader::Fail(int line, const std::string& problem) const {
  throw CsvError(line, problem);
}

void CsvReader::Append(std::string& field, char c, int record_line) {
  // The limit is on the whole record, so an unclosed quote fails early instead of swallowing the
  // rest of the file.
  if (++record_size_ > kLongestRecord) {
    Fail(record_line, "the record is longer than " + std::to_string(kLongestRecord) +
                          " bytes: is a quote not closed?");
  }
  field += c;
}

bool CsvReader::Next(CsvRecord& record) {
  if (Peek() < 0) return false;
  record.line = line_;
  record.fields.clear();
  record_size_ = 0;
  auto at_line_end = [&] { return Peek() == '\n' || (Peek() == '\r' && Peek(1) == '\n'); };
  while (true) {
    std::string& field = record.fields.emplace_back();
    if (Peek() == '"') {
      const int opened_on = line_;
      Take();
      while (true) {
        if (Peek() < 0) Fail(opened_on, "a quoted field is not closed");
        if (Peek() == '"') {
          Take();
          // A doubled quote stands for one quote: "a""b" reads as a"b.
          if (Peek() != '"') break;
        }
        Append(field, Take(), opened_on);
      }
      if (Peek() >= 0 && Peek() != separator_ && !at_line_end()) {
        Fail(line_, "text after a closing quote");
      }
    } else {
      while (Peek() >= 0 && Peek() != separator_ && !at_line_end()) {
        if (Peek() == '"') Fail(line_, "a quote inside an unquoted field");
        Append(field, Take(), record.line);
      }
    }
    // A separator always opens another field, so "a,b," gives three fields, the last one empty.
    if (Peek() == separator_) {
      Take();
      continue;
    }
    break;
  }
  // Both \n and \r\n end a record; a lone \r in an unquoted field is kept as data.
  if (at_line_end()) {
    if (Peek() == '\r') Take();
    Take();
  }
  return true;
}

std::string CsvField(std::string_view text) {
  // Empty text is quoted too, and any separator, quote or line break forces quotes, so the field
  // reads back whatever the separator.
  if (!text.empty() && text.find_first_of(",;\t\"\r\n") == std::string_view::npos) {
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

/*
 * Implements the class-library routines over the platform layer: error codes become the library's
 * exceptions with their fixed texts, DOS paths are split at "\" or ":", text is upper-cased for
 * type tests, integers are parsed in decimal or hexadecimal, and folder changes and deletions go
 * through the host-path resolution first.
 */
#include "launcher/class_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/date_time.h"
#include "platform/paths.h"
#include "platform/system_message.h"

namespace launcher {
namespace {

std::string InOutMessage(platform::DWORD code) {
  switch (code) {
    case platform::ERROR_FILE_NOT_FOUND:
      return "File not found";
    case platform::ERROR_PATH_NOT_FOUND:
      return "Invalid filename";
    case platform::ERROR_ACCESS_DENIED:
      return "File access denied";
    default:
      // Any code without its own text is shown in decimal, so code 32 gives "I/O error 32".
      return "I/O error " + std::to_string(code);
  }
}

std::string OleMessage(platform::HRESULT code) {
  std::string text = platform::SystemMessage(static_cast<platform::DWORD>(code));
  if (!text.empty()) return text;
  // Nine bytes hold the eight zero-padded hex digits and the terminator.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%.8X", static_cast<unsigned>(code));
  return std::string("OLE error ") + hex;
}

// Returns -1 for a non-hex byte; StrToInt also uses it for decimal digits and rejects any digit
// not below the base.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

EInOutError::EInOutError(platform::DWORD code) : Exception(InOutMessage(code)), ErrorCode(code) {}

EOleSysError::EOleSysError(platform::HRESULT code) : Exception(OleMessage(code)), ErrorCode(code) {}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool ContainsUpper(std::string_view text, std::string_view upper_part) {
  return UpperCase(text).find(upper_part) != std::string::npos;
}

std::string ExtractFilePath(std::string_view path) {
  // Both "\" and ":" end the folder part, so "C:FILE.DAT" gives "C:" and "FILE.DAT"; a path with
  // neither has an empty folder part and is all name.
  const size_t last = path.find_last_of("\\:");
  return std::string(last == std::string_view::npos ? "" : path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t last = path.find_last_of("\\:");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

int StrToInt(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  bool negative = false;
  if (i != std::string::npos && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty until a digit is read, so a text with no digits after its sign or prefix, such as "-" or
  // "$", is rejected.
  std::optional<long long> value;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) {
      value.reset();
      break;
    }
    value = value.value_or(0) * base + digit;
    // Stopping once the magnitude passes 2^31 leaves i short of the end, so the text is rejected
    // and the sum cannot overflow; exactly 2^31 is kept so that "-2147483648" converts.
    if (*value > 0x80000000LL) break;
  }
  if (value && i == text.size()) {
    const long long signed_value = negative ? -*value : *value;
    if (signed_value >= INT32_MIN && signed_value <= INT32_MAX)
      return static_cast<int>(signed_value);
  }
  throw platform::EConvertError("'" + text + "' is not a valid integer value");
}

void ChDir(const std::string& folder) {
  std::optional<std::string> host = platform::HostPath(folder);
  // A DOS path that has no host counterpart is reported as "Invalid filename".
  if (!host) throw EInOutError(platform::ERROR_PATH_NOT_FOUND);
  if (chdir(host->c_str()) != 0) throw EInOutError(platform::ErrorFromErrno(errno));
}

void OleCheck(platform::HRESULT result) {
  // Only negative results count as failures; zero and positive codes pass.
  if (result < 0) throw EOleSysError(result);
}

bool DeleteFile(const std::string& path) {
  // One resolution of the name: for a missing file it reads the whole folder.
  std::optional<std::string> host = platform::HostPath(path);
  struct stat st;
  // False when the name does not resolve, the file does not exist, it is a folder, or unlink
  // fails.
  return host && stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
         unlink(host->c_str()) == 0;
}

}  // namespace launcher

// The routines of the class library that the launcher calls, over the platform layer, with the
// library's exceptions and their texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/last_error.h"

namespace launcher {

// A failed I/O routine (ChDir): "File not found", "Invalid filename", "File access denied" or
// "I/O error N".
class EInOutError : public platform::Exception {
 public:
  EInOutError(platform::DWORD code);
  platform::DWORD ErrorCode;
};

// A failed COM call: the system's message for the result code, else "OLE error XXXXXXXX".
class EOleSysError : public platform::Exception {
 public:
  explicit EOleSysError(platform::HRESULT code);
  platform::HRESULT ErrorCode;
};

// Upper case of the letters a to z; every other byte stays.
std::string UpperCase(std::string_view text);

// The case-insensitive substring test of file types: does the upper-cased `text` contain
// `upper_part` (given upper-cased, as ".UZY")?
bool ContainsUpper(std::string_view text, std::string_view upper_part);

// The folder part of a DOS path, up to and including its last "\" or ":"; the rest.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);

// The text's number: blanks in front, a sign, decimal digits or "$"/"0x" and hexadecimal ones,
// within 32 bits. Raises platform::EConvertError "'TEXT' is not a valid integer value".
int StrToInt(const std::string& text);

// Makes the DOS folder the process's current directory; raises EInOutError.
void ChDir(const std::string& folder);

// Raises EOleSysError for a failed result.
void OleCheck(platform::HRESULT result);

// Deletes the file at the DOS path; false when it could not.
bool DeleteFile(const std::string& path);

}  // namespace launcher

/*
 * Reads and writes the registry text file described in registry.h. TRegistry opens a key by
 * scanning the whole file and keeping the values listed under that key's headers; ReadString then
 * searches only those kept values. WriteRegistryStrings takes a lock file and rereads the current
 * lines. It edits the key's section in memory and writes all lines to a temporary file, which is
 * renamed over the registry file. Keys and value names are compared after folding ASCII letters to
 * lower case.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/last_error.h"

namespace platform {
namespace {

// Only 'A' to 'Z' are folded; bytes outside ASCII stay as they are, so the comparisons ignore
// ASCII case alone.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// A key path with empty components dropped: "\Software\\X\" -> "Software\X".
std::string NormalizeKey(const std::string& key) {
  std::string normal;
  std::size_t start = 0;
  // The loop also runs when start equals key.size(), so a last component with no trailing
  // backslash is kept: "a\b" takes "a" at 0..1 and "b" at 2..3.
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) {
      if (!normal.empty()) normal += '\\';
      normal.append(key, start, end - start);
    }
    start = end + 1;
  }
  return normal;
}

// An unknown root gives "", and NormalizeKey then drops the empty component, so only the path
// below the root is matched.
std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    default:
      return "";
  }
}

// A missing or unreadable file gives no lines, which callers treat as an empty registry. A
// trailing CR is removed so that files with CRLF line ends parse the same.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key a "[...]" line opens, normalised; nothing for any other line.
std::optional<std::string> KeyOfLine(std::string line) {
  // Trailing blanks are removed before the brackets are checked, so "[Key]  " still opens a key;
  // leading blanks are not, so " [Key]" is no key line.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return NormalizeKey(line.substr(1, line.size() - 2));
}

// A quoted text starting at `at`, with "\\" and "\"" undone; `at` moves past it.
std::optional<std::string> Quoted(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return text;
    }
    // A backslash that ends the line is kept as itself. Without a closing quote the loop runs out
    // and the whole line is ignored.
    if (c == '\\' && at + 1 < line.size()) c = line[++at];
    text += c;
  }
  return std::nullopt;
}

// A `"name"=data` or `@=data` line; nothing for any other line.
std::optional<RegistryValue> ValueOfLine(const std::string& line) {
  RegistryValue value;
  std::size_t at = 0;
  // For "@=", at points at the '=' so that the shared ++at below skips it; the name stays "" for
  // the default value.
  if (line.rfind("@=", 0) == 0) {
    at = 1;
  } else {
    auto name = Quoted(line, at);
    // The closing quote must be followed directly by '=', so `"Name" = "x"` is no value line.
    if (!name || at >= line.size() || line[at] != '=') return std::nullopt;
    value.name = *name;
  }
  ++at;  // "="
  // Unquoted data such as "dword:00000002" is kept raw with is_string false. After quoted data,
  // any further text on the line is ignored.
  if (at < line.size() && line[at] == '"') {
    auto data = Quoted(line, at);
    if (!data) return std::nullopt;
    value.is_string = true;
    value.data = *data;
  } else {
    value.data = line.substr(at);
  }
  return value;
}

// The inverse of Quoted: C:\a"b becomes "C:\\a\"b".
std::string QuoteText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string ValueLine(const std::string& name, const std::string& data) {
  return (name.empty() ? std::string("@") : QuoteText(name)) + "=" + QuoteText(data);
}

std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Only absolute values count; an unset or relative variable gives "", so RegistryFile falls
  // through to its next source.
  return value != nullptr && value[0] == '/' ? value : "";
}

// Creates the folders above `path`.
void MakeParents(const std::string& path) {
  // The search starts at index 1 so that a leading '/' never makes mkdir(""). Failures, such as an
  // existing folder, are ignored. The last component is the file and is not created.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
}

bool WriteWhole(const std::string& path, const std::vector<std::string>& lines) {
  // The temporary lies in the target's folder, so the rename replaces the file in one step and
  // readers see either the old file or the new one whole.
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FailWithErrno(errno);
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  bool written = true;
  // An interrupted write is retried; any other failure or a zero-byte write stops the loop with
  // FailWithErrno's result.
  for (std::size_t done = 0; written && done < text.size();) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0 || FailWithErrno(errno);
    if (put > 0) done += static_cast<std::size_t>(put);
  }
  // mkostemp makes the file 0600; the replacement file is given 0644 instead.
  fchmod(fd, 0644);
  // A close error is recorded only if nothing failed before, so the first error is the one
  // reported.
  if (close(fd) != 0 && written) written = FailWithErrno(errno);
  if (written && rename(temporary.c_str(), path.c_str()) != 0) written = FailWithErrno(errno);
  if (!written) unlink(temporary.c_str());
  return written;
}

}  // namespace

// Changing the root closes the open key, so a later relative path counts from the new root.
void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // A relative key is joined to the open key: with "Software" open, "X\Y" gives "Software\X\Y". An
  // empty key gives the open key again.
  std::string path =
      NormalizeKey(!key.empty() && key.front() == '\\' ? key : current_path_ + "\\" + key);
  std::string wanted = Lower(NormalizeKey(RootName(root_) + "\\" + path));
  bool found = false;
  std::vector<RegistryValue> values;
  bool in_key = false;
  // Values are collected whenever the current header matches, so a key listed under several
  // headers gets the values of all of them, in file order.
  for (const std::string& line : ReadLines(RegistryFile())) {
    if (auto opened = KeyOfLine(line)) {
      // A key exists when it is listed or has a subkey listed.
      std::string listed = Lower(*opened);
      in_key = listed == wanted;
      // The trailing "\" in the prefix test keeps "Software\Xy" from counting as a subkey of
      // "Software\X". A key found only through a subkey opens with no values.
      found = found || in_key || listed.rfind(wanted + "\\", 0) == 0;
    } else if (auto value = in_key ? ValueOfLine(line) : std::nullopt) {
      values.push_back(*value);
    }
  }
  // When the key is not found, the key open before stays open with its values.
  if (!found) return false;
  CloseKey();
  current_path_ = path;
  values_ = std::move(values);
  return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
  const RegistryValue* found = nullptr;
  for (const RegistryValue& value : values_) {
    if (Lower(value.name) == Lower(name)) found = &value;  // the last one counts, as on import
  }
  if (found == nullptr) return "";
  if (!found->is_string) throw ERegistryException("Invalid data type for '" + name + "'");
  return found->data;
}

void TRegistry::CloseKey() {
  current_path_.clear();
  values_.clear();
}

std::string RegistryFile() {
  std::string file = AbsoluteFromEnvironment("YESARIA_REGISTRY");
  if (!file.empty()) return file;
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  // If HOME is also unset or relative, this gives "/.config".
  if (config.empty()) config = AbsoluteFromEnvironment("HOME") + "/.config";
  return config + "/yesaria/registry.reg";
}

bool WriteRegistryStrings(const std::string& key,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string path = RegistryFile();
  MakeParents(path);
  // The lock is taken on a separate file because the registry file itself is replaced by rename.
  // The lock is held until close(lock) below, after the write, and the lock file is never removed.
  int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return FailWithErrno(errno);
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }

  std::vector<std::string> lines = ReadLines(path);
  // A missing or empty file starts as the REGEDIT4 header line followed by a blank line.
  if (lines.empty()) lines = {"REGEDIT4", ""};
  const std::string wanted = Lower(NormalizeKey(key));
  // The key's lines: its header, and the line after which its next value goes.
  std::size_t header = lines.size();
  // The last header that matches wins, so new values go into the key's last section.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto opened = KeyOfLine(lines[i]);
    if (opened && Lower(*opened) == wanted) header = i;
  }
  if (header == lines.size()) {
    // A blank line is put before the new header unless the file already ends with one.
    if (!lines.back().empty()) lines.emplace_back();
    lines.push_back("[" + NormalizeKey(key) + "]");
    header = lines.size() - 1;
  }
  for (const auto& [name, data] : values) {
    // last_value starts at the header, so a key with no values gets its first value right after
    // the header.
    std::size_t last_value = header;
    std::size_t replace = 0;
    std::string spelling = name;  // an existing value keeps the spelling of its name
    // Each value rescans the section up to the next header, so values inserted earlier in this
    // call are seen. replace stays 0 when nothing matches, and 0 can never be a value line after a
    // header.
    for (std::size_t i = header + 1; i < lines.size() && !KeyOfLine(lines[i]); ++i) {
      auto value = ValueOfLine(lines[i]);
      if (!value) continue;
      last_value = i;
      if (Lower(value->name) == Lower(name)) {
        replace = i;
        spelling = value->name;
      }
    }
    if (replace != 0) {
      lines[replace] = ValueLine(spelling, data);
    } else {
      // Inserting after the last value line keeps blank or comment lines below it in place: with
      // the header at 5, values at 6 and 7 and a blank line at 8, the new value goes to 8.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last_value) + 1,
                   ValueLine(name, data));
    }
  }
  bool written = WriteWhole(path, lines);
  close(lock);
  return written;
}

}  // namespace platform

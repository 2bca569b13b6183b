/*
 * Turns unpack's split command line into an Options value and holds its help texts. ParseOptions
 * walks the given options in order and maps each name to a field. SetAction and SetOverwrite
 * reject clashing choices, and Lookup and ParseSignatures convert values. Once every option is
 * seen, it takes the first operand as the archive and the rest as patterns, then checks the
 * combinations that only make sense for extraction or listing. Each failure is a UsageError
 * carrying the text shown to the user.
 */
#include "tools/unpack/options.h"

#include <cstdlib>
#include <map>

namespace tools {

namespace {

// These are the values --sort accepts, matched exactly and case-sensitively; Lookup turns any
// other value into a usage error.
const std::map<std::string, archive::TZipSortMode> kSortModes = {
    {"name", archive::ByName},
    {"filename", archive::ByFileName},
    {"directory", archive::ByDirectoryName},
    {"date", archive::ByDate},
    {"csize", archive::ByCompressedSize},
    {"usize", archive::ByUnCompressedSize},
    {"rate", archive::ByRate},
    {"none", archive::ByNone},
};

// These are the values --incomplete accepts; the default, izAssumeMulti, comes from Options and
// not from this table.
const std::map<std::string, archive::TIncompleteZipMode> kIncompleteModes = {
    {"multi", archive::izAssumeMulti},
    {"bad", archive::izAssumeBad},
    {"notzip", archive::izAssumeNotAZip},
};

// A 32-bit hexadecimal value, with or without "0x".
uint32_t ParseHex(const std::string& text) {
  // Only one prefix is stripped, so "0x0x1" fails below; "0x1F" leaves "1F", which gives 31.
  std::string digits = text.starts_with("0x") || text.starts_with("0X") ? text.substr(2) : text;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
  // strtoull would accept a sign and wrap "-1" to its largest value, so a leading sign is refused
  // here. An empty text, trailing non-hexadecimal characters and anything above 32 bits are
  // refused too; an overflowing input saturates and so fails the range check.
  if (digits.empty() || *end != '\0' || value > 0xFFFFFFFFull || digits[0] == '-' ||
      digits[0] == '+') {
    throw UsageError("not a 32-bit hexadecimal signature: " + text);
  }
  return static_cast<uint32_t>(value);
}

Signatures ParseSignatures(const std::string& text) {
  std::vector<uint32_t> values;
  std::size_t start = 0;
  // The text is split at every comma, keeping empty pieces. So "" or "1,,2" yield an empty piece
  // that ParseHex refuses, while "1,2,3" gives three values in the order central, local, end.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    values.push_back(ParseHex(text.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The count is checked only after every piece has parsed, so a bad digit is reported before a
  // wrong number of values.
  if (values.size() != 3) throw UsageError("--signatures takes CENTRAL,LOCAL,END");
  return {values[0], values[1], values[2]};
}

template <typename T>
T Lookup(const std::map<std::string, T>& table, const std::string& option,
         const std::string& value) {
  const auto found = table.find(value);
  if (found == table.end()) throw UsageError("unknown value for " + option + ": " + value);
  return found->second;
}

void SetOverwrite(Options& options, archive::TUZOverwriteMode mode) {
  // Repeating the same choice, as in -o -o, is accepted; only two different choices fail.
  if (options.overwrite && *options.overwrite != mode) {
    throw UsageError("-o, -n, --newer and --older exclude each other");
  }
  options.overwrite = mode;
}

void SetAction(Options& options, Action action) {
  // Extract is the default and means that no -l or -t has been seen yet, so only a second,
  // different action fails.
  if (options.action != Action::Extract && options.action != action) {
    throw UsageError("-l and -t exclude each other");
  }
  options.action = action;
}

}  // namespace

const std::vector<OptionSpec>& OptionSpecs() {
  // The list is built once, on the first call; the entries marked true are those whose value
  // ParseOptions reads.
  static const std::vector<OptionSpec> specs = {
      {{"-l"}},
      {{"-t"}},
      {{"-j"}},
      {{"-q"}},
      {{"-o"}},
      {{"-n"}},
      {{"--newer"}},
      {{"--older"}},
      {{"-d"}, true},
      {{"-P"}, true},
      {{"--sort"}, true},
      {{"--signatures"}, true},
      {{"--incomplete"}, true},
  };
  return specs;
}

Options ParseOptions(const CommandLine& line) {
  Options options;
  // This flag is needed because destination starts as ".", so its value cannot show whether -d was
  // given.
  bool destination_given = false;
  for (const GivenOption& option : line.options) {
    const std::string& name = option.name;
    if (name == "-l") {
      SetAction(options, Action::List);
    } else if (name == "-t") {
      SetAction(options, Action::Test);
    } else if (name == "-j") {
      options.junk_paths = true;
    } else if (name == "-q") {
      options.quiet = true;
    } else if (name == "-o") {
      SetOverwrite(options, archive::Always);
    } else if (name == "-n") {
      SetOverwrite(options, archive::Never);
    } else if (name == "--newer") {
      SetOverwrite(options, archive::ifNewer);
    } else if (name == "--older") {
      SetOverwrite(options, archive::ifOlder);
    } else if (name == "-d") {
      // A repeated -d, -P, --sort, --signatures or --incomplete keeps the last value given.
      options.destination = option.value;
      destination_given = true;
    } else if (name == "-P") {
      options.password = option.value;
    } else if (name == "--sort") {
      options.sort = Lookup(kSortModes, name, option.value);
    } else if (name == "--signatures") {
      options.signatures = ParseSignatures(option.value);
    } else if (name == "--incomplete") {
      options.incomplete = Lookup(kIncompleteModes, name, option.value);
    }
  }
  const std::vector<std::string>& operands = line.operands;
  if (operands.empty()) throw UsageError("no archive given");
  options.archive = operands.front();
  options.patterns.assign(operands.begin() + 1, operands.end());
  // These checks wait until every option is read, since -l or -t may come after -d or -o on the
  // command line.
  if (options.action != Action::Extract &&
      (destination_given || options.junk_paths || options.overwrite)) {
    throw UsageError("-d, -j, -o, -n, --newer and --older apply to extraction only");
  }
  if (options.action == Action::List && !options.patterns.empty()) {
    throw UsageError("-l lists every entry and takes no patterns");
  }
  // An empty -d value is refused rather than kept as the destination.
  if (destination_given && options.destination.empty()) throw UsageError("-d needs a folder");
  return options;
}

std::string ShortUsage() {
  return "usage: unpack [OPTIONS] ARCHIVE [PATTERN...]\n"
         "Lists (-l), tests (-t) or extracts the entries of a ZIP archive; unpack --help tells "
         "more.\n";
}

std::string Usage() {
  return "usage: unpack [OPTIONS] ARCHIVE [PATTERN...]\n"
         "\n"
         "Extracts the entries of a ZIP archive (every entry, or those whose stored path\n"
         "matches a PATTERN: * and ? match any characters, also across folders, <a-z> and\n"
         "<!a-z> one character of a class or not of it; letters match in either case).\n"
         "\n"
         "  -l              list the entries: size, method, compressed size, date, time,\n"
         "                  CRC-32 and stored path\n"
         "  -t              test the entries: decode them and check their CRC-32, writing\n"
         "                  nothing\n"
         "  -d DIR          extract into DIR (default: the current folder), recreating the\n"
         "                  stored folders\n"
         "  -j              put every file directly into DIR\n"
         "  -o              overwrite existing files\n"
         "  -n              never overwrite existing files\n"
         "  --newer         overwrite only with entries newer than the file\n"
         "  --older         overwrite only with entries older than the file\n"
         "                  (without these, ask on a terminal, and never overwrite otherwise)\n"
         "  -P PASSWORD     password of encrypted entries (else asked on a terminal)\n"
         "  --sort MODE     order of the entries: name, filename, directory, date, csize,\n"
         "                  usize, rate or none (the order of the data, default)\n"
         "  --signatures CENTRAL,LOCAL,END\n"
         "                  record signatures of the archive, hexadecimal\n"
         "  --incomplete multi|bad|notzip\n"
         "                  what an archive without an end record is: a disk of a set\n"
         "                  (default), a damaged archive to scan, or no archive\n"
         "  -q              quiet: no progress bar, no listing header, no line per good entry\n"
         "  -h, --help      this text\n"
         "  --version       the program's name and version\n"
         "\n"
         "The parts of a set spanned over several files are found beside the last one as\n"
         "BASE.001, BASE.002, ... or BASE.z01, BASE.z02, ...\n"
         "\n"
         "Exit status: 0 every selected entry extracted or tested good; 1 some failed\n"
         "(bad CRC, skipped, unsupported method) or none matched; 2 the archive could not be\n"
         "read; 3 usage error.\n";
}

}  // namespace tools

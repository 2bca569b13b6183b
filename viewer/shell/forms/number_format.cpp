/*
 * Formats a double through a pattern of digit placeholders. ParsePattern splits the pattern into a
 * literal prefix and suffix plus integer zeros, grouping and decimal counts. RoundedDigits turns
 * the magnitude into rounded digit strings. FormatNumber pads, trims, groups and joins those
 * digits with the locale's separators and sign, and UserNumericLocale picks that locale from the
 * environment.
 */
#include "viewer/shell/forms/number_format.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace viewer::forms {
namespace {

// The placeholders of the pattern and the text around them.
struct Pattern {
  bool has_digits = false;
  QString prefix, suffix;
  int integer_zeros = 0;  // integer digits always shown
  bool grouped = false;
  int decimals_shown = 0;     // "0" after the point
  int decimals_optional = 0;  // "#" after the "0"s
};

Pattern ParsePattern(std::string_view text) {
  Pattern pattern;
  const size_t first = text.find_first_of("#0");
  if (first == std::string_view::npos) {
    pattern.prefix = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return pattern;
  }
  pattern.has_digits = true;
  const size_t last = text.find_last_of("#0");
  pattern.prefix = QString::fromUtf8(text.data(), static_cast<qsizetype>(first));
  const std::string_view suffix = text.substr(last + 1);
  pattern.suffix = QString::fromUtf8(suffix.data(), static_cast<qsizetype>(suffix.size()));
  bool after_point = false;
  // Only the span from the first to the last placeholder is scanned, so a ',' or '.' in the prefix
  // or suffix stays text; a '#' in the integer part counts for nothing.
  for (char c : text.substr(first, last + 1 - first)) {
    if (c == '.') {
      after_point = true;
    } else if (!after_point) {
      pattern.integer_zeros += c == '0';
      pattern.grouped = pattern.grouped || c == ',';
    } else if (c == '0') {
      // A '#' followed by a later '0' becomes always shown: '0.0#0#' gives decimals_shown 3 and
      // decimals_optional 1.
      pattern.decimals_shown += 1 + pattern.decimals_optional;
      pattern.decimals_optional = 0;
    } else if (c == '#') {
      ++pattern.decimals_optional;
    }
  }
  return pattern;
}

// The magnitude of `value` as decimal digits, rounded half away from zero to `decimals`
// places: the integer digits (no leading zeros; empty for zero) and exactly `decimals`
// decimal digits. It starts from the shortest text that reads back as the same double, so
// 2.675 rounds as the 2.675 it was written as.
std::pair<std::string, std::string> RoundedDigits(double value, int decimals) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed);
  const std::string text(buffer, result.ptr);
  const size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Only the first dropped digit decides: 2.675 to 2 places gives digits '267', which become
  // '268', then integer '2' and fraction '68'.
  const bool round_up =
      fraction.size() > static_cast<size_t>(decimals) && fraction[decimals] >= '5';
  fraction.resize(decimals, '0');
  std::string digits = integer + fraction;
  if (round_up) {
    int i = static_cast<int>(digits.size()) - 1;
    // A carry turns trailing 9s into 0s and may add a digit: 9.96 to 1 place gives '99', then
    // '100', so integer '10' and fraction '0'.
    for (; i >= 0 && digits[i] == '9'; --i)
      digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  integer = digits.substr(0, digits.size() - decimals);
  fraction = digits.substr(digits.size() - decimals);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  return {integer, fraction};
}

QString LocaleNameFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return QString::fromUtf8(value);
  }
  return {};
}

}  // namespace

QLocale UserNumericLocale() {
  QString name = LocaleNameFromEnvironment();
  // Drops the codeset and modifier, so 'es_ES.UTF-8' becomes 'es_ES'; with no match, indexOf gives
  // -1 and left keeps the whole name.
  name = name.left(name.indexOf(QRegularExpression("[.@]")));
  if (name.isEmpty() || name == "C" || name == "POSIX") return QLocale::c();
  return QLocale(name);
}

QString FormatNumber(double value, std::string_view pattern_text, const QLocale& locale) {
  const Pattern pattern = ParsePattern(pattern_text);
  if (!pattern.has_digits) return pattern.prefix;
  if (!std::isfinite(value)) return locale.toString(value);
  const int decimals = pattern.decimals_shown + pattern.decimals_optional;
  auto [integer, fraction] = RoundedDigits(value, decimals);
  // The sign shows only when a nonzero digit survives rounding, so -0.001 with '0.00' gives
  // '0.00'.
  const bool negative = value < 0 && (integer.find_first_not_of('0') != std::string::npos ||
                                      fraction.find_first_not_of('0') != std::string::npos);
  if (integer.size() < static_cast<size_t>(pattern.integer_zeros)) {
    integer.insert(0, pattern.integer_zeros - integer.size(), '0');
  }
  // Optional decimals lose trailing zeros down to the always-shown ones: 1.5 with '0.0#' has
  // fraction '50' and prints 1.5.
  while (fraction.size() > static_cast<size_t>(pattern.decimals_shown) && fraction.back() == '0') {
    fraction.pop_back();
  }

  QString number = QString::fromLatin1(integer.data(), static_cast<qsizetype>(integer.size()));
  if (pattern.grouped) {
    // Separators go in every three digits from the right and never at the front: '1234567' becomes
    // 1,234,567.
    for (qsizetype at = number.size() - 3; at > 0; at -= 3) {
      number.insert(at, locale.groupSeparator());
    }
  }
  if (!fraction.empty()) {
    number += locale.decimalPoint();
    number += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
  }
  return (negative ? locale.negativeSign() : QString()) + pattern.prefix + number + pattern.suffix;
}

}  // namespace viewer::forms

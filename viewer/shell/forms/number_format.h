// Numbers formatted with a pattern of digit placeholders, in the separators of the user's locale.
#pragma once

#include <QLocale>
#include <QString>
#include <string_view>

namespace viewer::forms {

// The locale whose separators numbers take: LC_ALL, else LC_NUMERIC, else LANG (as POSIX
// orders them), read as "es_ES.UTF-8" and the like; the C locale when none is set.
QLocale UserNumericLocale();

// Formats `value` with a pattern such as "###,###,##0.00 €": the text before the first
// placeholder and after the last one is copied; in the integer part "0" is a digit always
// shown and "#" one shown when needed, and a "," there asks for digits grouped by thousands;
// after the ".", each "0" is a decimal always shown and each "#" one shown when not zero.
// The value is rounded half away from zero to the decimals the pattern has. The group and
// decimal separators are the locale's.
QString FormatNumber(double value, std::string_view pattern, const QLocale& locale);

}  // namespace viewer::forms

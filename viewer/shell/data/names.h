// Names of tables and columns as Jet treats them: compared without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// `name` with its ASCII letters in lower case: two names are the same when their folds are.
std::string FoldName(std::string_view name);

// The names a statement mentions: bare words and names quoted with [], "" or ``. String
// literals and comments are skipped.
std::vector<std::string> NamesIn(std::string_view statement);

// `name` quoted as an SQL identifier.
std::string QuoteName(std::string_view name);

}  // namespace viewer

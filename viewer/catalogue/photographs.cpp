#include "viewer/catalogue/photographs.h"

#include <algorithm>

#include "platform/paths.h"

namespace viewer {
namespace {

bool Before(const QString& a_folded, const std::string& a, const QString& b_folded,
            const std::string& b) {
  const int order = a_folded.compare(b_folded);
  return order != 0 ? order < 0 : a < b;
}

}  // namespace

Photographs::Photographs(const std::string& dos_folder) {
  for (std::string& name : platform::ListFiles(dos_folder + "*.jpg")) {
    QString folded = QString::fromStdString(name).toCaseFolded();
    entries_.push_back({std::move(folded), std::move(name)});
  }
  std::ranges::sort(entries_, [](const Entry& a, const Entry& b) {
    return Before(a.folded, a.name, b.folded, b.name);
  });
}

// The names with one folded beginning are neighbours in the index: the first is found by a
// binary search, the others follow it.
std::vector<std::string> Photographs::Beginning(const QString& number, std::size_t limit) const {
  const QString prefix = number.toCaseFolded();
  auto entry = std::ranges::lower_bound(entries_, prefix, {}, &Entry::folded);
  std::vector<std::string> names;
  for (; entry != entries_.end() && names.size() < limit && entry->folded.startsWith(prefix);
       ++entry)
    names.push_back(entry->name);
  return names;
}

}  // namespace viewer

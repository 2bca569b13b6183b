#include "viewer/catalogue/photographs.h"

#include <algorithm>

#include "platform/paths.h"

namespace viewer {
namespace {

// A name with its case folded, as UTF-8: ASCII letters directly (most names), other text
// through Qt's Unicode folding. The byte order of folded names is the order of their
// characters.
std::string Folded(std::string_view name) {
  const bool ascii = std::ranges::all_of(name, [](char c) { return (c & 0x80) == 0; });
  if (!ascii) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .toCaseFolded()
        .toStdString();
  }
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  }
  return folded;
}

bool Before(const Photographs::Entry& a, const Photographs::Entry& b) {
  return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
}

}  // namespace

Photographs::Photographs(const std::string& dos_folder) {
  for (std::string& name : platform::ListFiles(dos_folder + "*.jpg")) {
    std::string folded = Folded(name);
    entries_.push_back({std::move(folded), std::move(name)});
  }
  // The listing comes sorted by nearly the same folding; only names outside ASCII and Latin-1
  // can fall out of this order.
  if (!std::ranges::is_sorted(entries_, Before)) std::ranges::sort(entries_, Before);
}

// The names with one folded beginning are neighbours in the index: the first is found by a
// binary search, the others follow it.
std::vector<std::string> Photographs::Beginning(const QString& number, std::size_t limit) const {
  const std::string prefix = Folded(number.toStdString());
  auto entry = std::ranges::lower_bound(entries_, prefix, {}, &Entry::folded);
  std::vector<std::string> names;
  for (; entry != entries_.end() && names.size() < limit && entry->folded.starts_with(prefix);
       ++entry)
    names.push_back(entry->name);
  return names;
}

}  // namespace viewer

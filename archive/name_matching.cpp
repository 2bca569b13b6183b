// The matcher works on tables instead of backtracking. Where the backtracking matcher would try
// the pattern from position p against the text from position t, the result depends on (p, t)
// alone, together with the star class that the attempt leaves in force (its callers go on
// checking characters against that class). Each start position of the pattern therefore gets
// one row of outcomes over every text position, filled right to left so that a row only reads
// rows further right in the pattern; the trials after a star are chained so that each text
// position is visited once per star.
#include "archive/name_matching.h"

#include <memory>
#include <optional>

#include "archive/helpers.h"

namespace archive {

namespace {

constexpr int8_t kNoTrial = 0;  // after a star: the rest of the pattern was tried nowhere
constexpr int8_t kOk = 1;
constexpr int8_t kFail = 2;

constexpr int16_t kNoClass = -1;  // no star class in force
constexpr int16_t kInherit = -2;  // the class in force before the attempt stays

unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// Does the class whose "<" is at pattern[p] admit c? On success p is left on the class's ">".
// Items are one character or a range "c-d"; "!" or "^" first negates; an empty class, an item
// that the end of the pattern follows, and a class without ">" are malformed and admit nothing.
bool ClassAdmits(std::string_view pattern, std::size_t& p, unsigned char c) {
  const std::size_t end = pattern.size();
  if (++p >= end) return false;
  bool negated = false;
  if (pattern[p] == '!' || pattern[p] == '^') {
    negated = true;
    if (++p >= end) return false;
  }
  if (pattern[p] == '>') return false;
  bool admitted = false;
  for (;;) {
    const unsigned char first = Byte(pattern[p]);
    if (p + 1 >= end) return false;
    if (pattern[p + 1] == '-') {
      if (p + 2 >= end || pattern[p + 2] == '>') return false;
      admitted = first <= c && c <= Byte(pattern[p + 2]);
      p += 3;
    } else {
      admitted = first == c;
      p += 1;
    }
    if (p >= end) return false;
    if (admitted || pattern[p] == '>') break;
  }
  if (admitted == negated) return false;
  while (p < end && pattern[p] != '>')
    ++p;
  return p < end;
}

}  // namespace

// The outcome of one attempt: whether it matched (or, after a star, was never made) and the
// star class it leaves in force (an index into the stars, kNoClass or kInherit).
struct NamePattern::Outcome {
  int8_t result = kFail;
  int16_t star_class = kNoClass;
};

NamePattern::NamePattern(std::string_view pattern)
    : pattern_(AsciiLower(pattern)), atoms_(pattern_.size()), star_at_(pattern_.size(), -1) {
  const std::string_view p = pattern_;
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    Atom& atom = atoms_[i];
    atom.next = i + 1;
    if (p[i] == '*') {
      Star star;
      star.end = i;
      star.rest = i;
      if (i + 1 < n && p[i + 1] == '<') {
        // The star's class: items up to ">", ranges "c-d" (nothing when d < c), "!" or "^"
        // first negates; without ">" the class is void.
        star.has_class = true;
        std::bitset<256> members;
        bool negated = false;
        std::size_t k = i + 2;
        if (k < n && (p[k] == '!' || p[k] == '^')) {
          negated = true;
          ++k;
        }
        for (; k < n && p[k] != '>'; ++k) {
          if (k + 2 < n && p[k + 1] == '-' && p[k + 2] != '>') {
            for (unsigned c = Byte(p[k]); c <= Byte(p[k + 2]); ++c)
              members.set(c);
            k += 2;
          } else {
            members.set(Byte(p[k]));
          }
        }
        if (k >= n) members.reset();
        star.class_empty = members.none();
        star.admits = negated ? ~members : members;
        star.end = std::min(k, n);
        star.rest = std::min(k + 1, n);
      }
      star.after_run = star.rest;
      for (; star.after_run < n && (p[star.after_run] == '*' || p[star.after_run] == '?');
           ++star.after_run) {
        star.run_questions += p[star.after_run] == '?';
      }
      star_at_[i] = static_cast<int>(stars_.size());
      stars_.push_back(star);
    } else if (p[i] == '?') {
      atom.admits.set();
    } else if (p[i] == '<') {
      atom.next = n;  // a class that admits nothing ends every attempt here
      for (unsigned c = 0; c < 256; ++c) {
        std::size_t close = i;
        if (ClassAdmits(p, close, static_cast<unsigned char>(c))) {
          atom.admits.set(c);
          atom.next = close + 1;
        }
      }
    } else {
      atom.admits.set(Byte(p[i]));
    }
  }
}

// The rows of one match of one text.
class NamePattern::Run {
 public:
  Run(const NamePattern& pattern, std::string_view text)
      : p_(pattern),
        text_(text),
        m_(text.size()),
        attempts_(pattern.pattern_.size() + 1),
        after_stars_(pattern.stars_.size()) {}

  bool Matches() {
    if (p_.pattern_ == "*") return true;
    return Attempt(0)[0].result == kOk;
  }

 private:
  using Row = std::vector<Outcome>;

  unsigned char At(std::size_t t) const { return Byte(text_[t]); }

  // The class a star leaves in force when it is passed over: its own, unless it has none.
  int16_t ClassOf(std::size_t star) const {
    const Star& s = p_.stars_[star];
    return s.has_class && !s.class_empty ? static_cast<int16_t>(star) : kNoClass;
  }
  bool Admits(int16_t star_class, unsigned char c) const {
    return star_class < 0 || p_.stars_[star_class].admits.test(c);
  }

  // The attempts of the pattern from `start` against the text from each position: the atoms
  // up to the next star, then that star. Outcome kInherit: no star was reached.
  const Row& Attempt(std::size_t start) {
    std::unique_ptr<Row>& memo = attempts_[start];
    if (memo) return *memo;
    const std::size_t n = p_.pattern_.size();
    std::vector<std::size_t> atoms;
    std::size_t pos = start;
    while (pos < n && p_.pattern_[pos] != '*') {
      atoms.push_back(pos);
      pos = p_.atoms_[pos].next;
    }
    pos = std::min(pos, n);
    auto row = std::make_unique<Row>(m_ + 1);
    for (std::size_t t = 0; t <= m_; ++t) {
      Outcome& outcome = (*row)[t];
      outcome = {kFail, kInherit};
      bool matched = true;
      for (std::size_t i = 0; matched && i < atoms.size(); ++i)
        matched = t + i < m_ && p_.atoms_[atoms[i]].admits.test(At(t + i));
      if (!matched) continue;
      const std::size_t after = t + atoms.size();
      if (pos == n) {
        outcome.result = after == m_ ? kOk : kFail;
      } else if (after >= m_) {
        // A star that ends the pattern matches the end of the text.
        outcome.result = pos + 1 == n ? kOk : kFail;
      } else {
        const int index = p_.star_at_[pos];
        const Star& star = p_.stars_[index];
        if (star.has_class && star.class_empty) {
          outcome = {kFail, kNoClass};
          continue;
        }
        outcome = AfterStar(index)[after];
        if (outcome.result == kNoTrial) {
          // Nowhere to try the rest: the star stood for one character, and matching goes on.
          outcome = Attempt(std::min(star.end + 1, n))[after + 1];
          if (outcome.star_class == kInherit) outcome.star_class = ClassOf(index);
        }
      }
    }
    memo = std::move(row);
    return *memo;
  }

  // A fresh match of the pattern from `start` (never a star) at each text position: no class
  // is in force at its start.
  Outcome Fresh(std::size_t start, std::size_t t) {
    Outcome outcome = Attempt(start)[t];
    if (outcome.star_class == kInherit) outcome.star_class = kNoClass;
    return outcome;
  }

  // What follows star `index` for each text position where it starts swallowing: the trials of
  // the rest of the pattern at each later position, the star's class guarding the characters
  // passed over until the first trial, then the class that the last trial left.
  const Row& AfterStar(int index) {
    std::unique_ptr<Row>& memo = after_stars_[index];
    if (memo) return *memo;
    const std::size_t n = p_.pattern_.size();
    const Star& star = p_.stars_[index];
    const int16_t own = ClassOf(index);
    const bool rest_empty = star.rest >= n;
    const std::size_t first = star.after_run;
    const std::size_t k = star.run_questions;

    // The first position at or after each one that the star's own class does not admit.
    std::vector<std::size_t> refused(m_ + 1, m_);
    if (own != kNoClass) {
      for (std::size_t t = m_; t-- > 0;)
        refused[t] = Admits(own, At(t)) ? refused[t + 1] : t;
    }
    // The trials, chained from the right: where the next one is, and what the scan from a
    // trial on comes to.
    std::vector<std::size_t> next_trial(m_ + 1, m_);
    Row from_trial(m_ + 1);
    if (!rest_empty && first < n) {
      const char lead = p_.pattern_[first];
      for (std::size_t t = m_; t-- > 0;)
        next_trial[t] = lead == '<' || lead == text_[t] ? t : next_trial[t + 1];
      for (std::size_t j = m_; j-- > 0;) {
        if (next_trial[j] != j) continue;
        const Outcome trial = Fresh(first, j);
        Outcome& scan = from_trial[j];
        scan = {trial.result, trial.star_class};
        if (trial.result == kOk) continue;
        const std::size_t next = next_trial[j + 1];
        bool refused_here = false;
        for (std::size_t y = j; !refused_here && y < next; ++y)
          refused_here = !Admits(trial.star_class, At(y));
        if (!refused_here && next < m_) scan = from_trial[next];
      }
    }

    auto row = std::make_unique<Row>(m_ + 1);
    for (std::size_t t = 0; t < m_; ++t) {
      Outcome& outcome = (*row)[t];
      const std::size_t from = t + k;
      if (from >= m_) {
        outcome = {kFail, own};  // the text ends inside the run of "?"
      } else if (rest_empty) {
        outcome = {refused[from] == m_ ? kOk : kFail, own};  // the class swallows the rest
      } else if (first >= n) {
        outcome = {kOk, own};  // only "*" and "?" followed
      } else {
        const std::size_t trial = next_trial[from];
        if (refused[from] < trial) {
          outcome = {kFail, own};
        } else if (trial < m_) {
          outcome = from_trial[trial];
        } else {
          outcome = {kNoTrial, own};
        }
      }
    }
    memo = std::move(row);
    return *memo;
  }

  const NamePattern& p_;
  std::string_view text_;
  std::size_t m_;
  std::vector<std::unique_ptr<Row>> attempts_;     // by pattern position
  std::vector<std::unique_ptr<Row>> after_stars_;  // by star
};

bool NamePattern::Matches(std::string_view text) const {
  const std::string lowered = AsciiLower(text);
  return Run(*this, lowered).Matches();
}

bool IsMatch(std::string_view pattern, std::string_view text) {
  return NamePattern(pattern).Matches(text);
}

std::string LiteralPattern(std::string_view name) {
  std::string pattern;
  pattern.reserve(name.size());
  for (const char c : name) {
    if (c == '*' || c == '?' || c == '<') {
      pattern += '<';
      pattern += c;
      pattern += '>';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::optional<std::string> LiteralText(std::string_view pattern) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*' || c == '?') return std::nullopt;
    if (c == '<') {
      // Only a class of one plain character, "<c>", stands for that character alone.
      if (i + 2 >= pattern.size() || pattern[i + 2] != '>' || pattern[i + 1] == '!' ||
          pattern[i + 1] == '^' || pattern[i + 1] == '>') {
        return std::nullopt;
      }
      text += pattern[i + 1];
      i += 2;
    } else {
      text += c;
    }
  }
  return AsciiLower(text);
}

}  // namespace archive

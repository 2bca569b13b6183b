// The shared corpus: files made by other programs (ZIP archives in zip/ with their MANIFEST.tsv,
// Access databases in mdb/, RTF documents in rtf/), kept outside the repository and named by
// YESARIA_CORPUS. A test that reads it starts with REQUIRE_CORPUS(): without the corpus the
// test is skipped, saying what YESARIA_CORPUS must hold, unless CI=true, where a missing corpus
// fails the test so that CI never passes by skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tests {

// The folder YESARIA_CORPUS names; empty when it is not set.
inline std::filesystem::path CorpusFolder() {
  const char* folder = std::getenv("YESARIA_CORPUS");
  return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

// Why the corpus cannot be read; empty when it can.
inline std::string CorpusProblem() {
  const std::filesystem::path folder = CorpusFolder();
  const std::string wanted =
      "YESARIA_CORPUS must name the shared corpus, a folder holding zip/MANIFEST.tsv, mdb/ and "
      "rtf/";
  if (folder.empty()) return wanted + " (it is not set)";
  std::error_code error;
  for (const char* part : {"zip/MANIFEST.tsv", "mdb", "rtf"}) {
    if (!std::filesystem::exists(folder / part, error)) {
      return wanted + " (" + (folder / part).string() + " is missing)";
    }
  }
  return "";
}

inline bool CorpusRequired() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

}  // namespace tests

// Skips the test (fails it when CI=true) unless the corpus is there. For a test body or SetUp.
#define REQUIRE_CORPUS()                                                                        \
  do {                                                                                          \
    if (const std::string corpus_problem = ::tests::CorpusProblem(); !corpus_problem.empty()) { \
      if (::tests::CorpusRequired()) FAIL() << corpus_problem << " (CI=true)";                  \
      GTEST_SKIP() << corpus_problem;                                                           \
    }                                                                                           \
  } while (false)

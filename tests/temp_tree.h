// Test helpers for code that works on real files: a temporary folder tree removed afterwards,
// and scoped changes of an environment variable and of the current directory.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace tests {

// A fresh folder under $TMPDIR (or /tmp), deleted with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/yesaria-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }

  // The host path of `relative` inside the tree.
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Creates a folder and its parents.
  void Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }

  // Creates a file (and its folder) holding `content`.
  void File(const std::string& relative, const std::string& content = "x") const {
    std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

 private:
  std::string root_;
};

// Sets (or, with nothing, unsets) an environment variable for the lifetime of this object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

// Makes `folder` the current directory for the lifetime of this object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& folder) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || chdir(folder.c_str()) != 0)
      throw std::runtime_error("cannot change to " + folder);
    old_ = cwd;
  }
  ~ScopedCwd() {
    if (chdir(old_.c_str()) != 0) std::abort();
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string old_;
};

}  // namespace tests

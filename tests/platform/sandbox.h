// A fresh folder for one test, which is drive E: (C: is the host root) while the test runs, and
// environment variables that the test may change and that are put back afterwards; a variant
// keeps the registry in the folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SandboxTest : public ::testing::Test {
 protected:
  // `variables`: the environment variables the test sets, restored when it ends.
  explicit SandboxTest(std::initializer_list<const char*> variables = {}) {
    for (const char* name : {"YESARIA_DRIVES"})
      Save(name);
    for (const char* name : variables)
      Save(name);
  }

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(::testing::TempDir()) /
            (std::string(test->test_suite_name()) + "-" + test->name() + "-" +
             std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    setenv("YESARIA_DRIVES", ("C=/;E=" + root_.string()).c_str(), 1);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(root_);
  }

  // The host path of `relative` inside the sandbox.
  std::filesystem::path Host(const std::string& relative = "") const { return root_ / relative; }

  // Writes a file into the sandbox with the permissions `mode`.
  void Write(const std::string& relative, const std::string& text, int mode = 0644) const {
    std::filesystem::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << text;
    std::filesystem::permissions(Host(relative), static_cast<std::filesystem::perms>(mode));
  }

  std::string Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void Save(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A sandbox whose registry is the file registry.reg inside it.
class RegistrySandboxTest : public SandboxTest {
 protected:
  RegistrySandboxTest() : SandboxTest({"YESARIA_REGISTRY"}) {}
  void SetUp() override {
    SandboxTest::SetUp();
    setenv("YESARIA_REGISTRY", Host("registry.reg").c_str(), 1);
  }
};

#include "platform/register_server.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <filesystem>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

using Outcome = ServerRegistration::Outcome;

class RegisterServerTest : public SandboxTest {
 protected:
  RegisterServerTest() : SandboxTest({"REGISTER_SERVER_LOG", "REGISTER_SERVER_ACTION"}) {}
  void SetUp() override {
    SandboxTest::SetUp();
    std::filesystem::copy_file(REGISTER_SERVER_FIXTURE, Host("comp.ocx"));
    setenv("REGISTER_SERVER_LOG", Host("log.txt").c_str(), 1);
  }
};

// Whatever the component's DllRegisterServer does, the caller goes on and learns what it was;
// only a registration that returned success wrote its log line.
TEST_F(RegisterServerTest, WhatTheComponentDidComesBack) {
  struct Case {
    const char* action;
    Outcome outcome;
    std::string failure;
  };
  const Case cases[] = {
      {"", Outcome::Registered, ""},
      {"fail", Outcome::Failed, "DllRegisterServer returned the failure code 0x80004005"},
      {"abort", Outcome::Failed, "the registration crashed (signal 6)"},
      {"exit", Outcome::Failed, "the library ended the process during its registration"},
      {"hang", Outcome::Failed, "the registration did not finish within 300 milliseconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    setenv("REGISTER_SERVER_ACTION", c.action, 1);
    const ServerRegistration got =
        RegisterServerInChild("E:\\COMP.OCX", std::chrono::milliseconds(300));
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_THAT(got.failure, testing::StartsWith(c.failure));
    EXPECT_EQ(Read("log.txt"), c.outcome == Outcome::Registered ? "registered\n" : "");
    std::filesystem::remove(Host("log.txt"));
  }
}

// Files that are no library, and a library without the entry point, are not failures: there was
// nothing to call.
TEST_F(RegisterServerTest, NothingToCall) {
  Write("text.dll", "not a library");
  // The ACL library, which every program here loads, exports no DllRegisterServer.
  void* acl = dlopen("libacl.so.1", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(acl, nullptr);
  link_map* library = nullptr;
  ASSERT_EQ(dlinfo(acl, RTLD_DI_LINKMAP, &library), 0);
  std::string acl_path = "C:" + std::string(library->l_name);
  std::replace(acl_path.begin(), acl_path.end(), '/', '\\');
  const std::pair<std::string, Outcome> cases[] = {
      {"E:\\text.dll", Outcome::NotLoaded},
      {"E:\\missing.dll", Outcome::NotLoaded},
      {acl_path, Outcome::NoEntryPoint},
  };
  dlclose(acl);
  for (const auto& [path, outcome] : cases) {
    const ServerRegistration got = RegisterServerInChild(path, std::chrono::seconds(20));
    EXPECT_EQ(got.outcome, outcome) << path;
    EXPECT_EQ(got.failure, "") << path;
  }
}

}  // namespace
}  // namespace platform

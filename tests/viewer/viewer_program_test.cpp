// yesaria run as a program: it takes nothing from its command line, and says so plainly when it
// has no display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/child_process.h"
#include "tests/temp_tree.h"

namespace {

std::string Viewer() {
  return std::string(std::getenv("YESARIA_BIN")) + "/yesaria";
}

TEST(ViewerProgram, WithoutADisplayItSaysSoAndEnds) {
  tests::TempTree tree;
  tests::ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt),
      platform("QT_QPA_PLATFORM", std::nullopt);
  // Qt's own option would give it a platform; the viewer does not hand it on.
  const tests::ProcessResult run =
      tests::RunChild({Viewer(), "-platform", "offscreen"}, tree.root());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "yesaria: no display: set DISPLAY, or run it under xvfb-run\n");
  EXPECT_EQ(run.out, "");
}

// Qt reads "-platform NAME" when it gets the arguments, and aborts on a platform it lacks.
TEST(ViewerProgram, QtGetsNoArgumentsFromTheCommandLine) {
  tests::TempTree tree;
  tree.Folder("c");
  tests::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=" + tree.Path("c"));
  tests::ChildProcess viewer({Viewer(), "-platform", "bogus", "-reverse"}, tree.root());
  const tests::ProcessResult run = viewer.Wait(std::chrono::seconds(3));
  EXPECT_EQ(run.err.find("bogus"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Reinstalling"), std::string::npos) << run.err;
}

}  // namespace

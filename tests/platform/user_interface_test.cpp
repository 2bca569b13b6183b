/*
 * Tests the prompts that stand in for dialogs. The console version asks only when its input is a
 * terminal, the recording version answers from queues, and a separate check looks for a graphical
 * display. Console input and output are plain FILE streams, memory-backed or a pseudo-terminal, so
 * each test controls what is typed and reads back what is printed.
 */
#include "platform/user_interface.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

TEST(UserInterface, NobodyToAskGivesTheSafeAnswer) {
  // With nobody to ask, the declining choice is returned: No where there is no Cancel, otherwise
  // Cancel.
  EXPECT_EQ(SafeAnswer(MessageButtons::YesNo), MessageResult::No);
  EXPECT_EQ(SafeAnswer(MessageButtons::YesNoCancel), MessageResult::Cancel);
  EXPECT_EQ(SafeAnswer(MessageButtons::OkCancel), MessageResult::Cancel);

  // Input that is no terminal is never read as answers.
  char input[] = "y\nfile.zip\n";
  // fmemopen gives a FILE with no terminal behind it. It holds answers that would be accepted if
  // they were read.
  std::FILE* in = fmemopen(input, sizeof input - 1, "r");
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* out = open_memstream(&output, &output_size);
  ConsoleUi console(in, out);
  console.ShowMessage("Replace?", "File Exists Alert", MessageIcon::Question);
  EXPECT_EQ(console.Ask("Replace existing file a.txt?", "File Exists Alert", MessageIcon::Question,
                        MessageButtons::YesNo),
            MessageResult::No);
  EXPECT_EQ(console.OpenFile("Open a Zip File", "Zip Files (*.ZIP)|*.zip", "C:\\"), std::nullopt);
  EXPECT_EQ(console.PickFolder("Destination", "C:\\"), std::nullopt);
  std::fclose(in);
  std::fclose(out);
  // Only the message is printed, as title, colon, then text; the question and both dialogs print
  // nothing and consume no input.
  EXPECT_EQ(std::string(output, output_size), "File Exists Alert: Replace?\n");
  std::free(output);
}

class ConsoleUiTest : public SandboxTest {};

TEST_F(ConsoleUiTest, PromptsOnATerminal) {
  int terminal, answers;
  // The pty master stands for the keyboard and the slave becomes the console's input, so the
  // console sees a terminal.
  ASSERT_EQ(openpty(&terminal, &answers, nullptr, nullptr, nullptr), 0);
  std::FILE* in = fdopen(answers, "r");
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* out = open_memstream(&output, &output_size);
  ConsoleUi console(in, out);
  // maybe is not a valid answer, so the question is asked again until Y; c cancels; then come the
  // file name and the folder name, and yes confirms creating the folder.
  const std::string typed = "maybe\nY\nc\nsetup.zip\nNew Folder\nyes\n";
  ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  EXPECT_EQ(console.Ask("Replace?", "Alert", MessageIcon::Question, MessageButtons::YesNo),
            MessageResult::Yes);
  EXPECT_EQ(console.Ask("Insert disk 2.", "", MessageIcon::None, MessageButtons::OkCancel),
            MessageResult::Cancel);
  EXPECT_EQ(console.OpenFile("Open a Zip File", "Zip Files (*.ZIP)|*.zip", "E:\\Disc"),
            "E:\\Disc\\setup.zip");
  EXPECT_EQ(console.PickFolder("Destination", "E:\\"), "E:\\New Folder");
  EXPECT_TRUE(std::filesystem::is_directory(Host("New Folder")));

  std::fclose(in);
  close(terminal);
  std::fclose(out);
  const std::string prompts(output, output_size);
  std::free(output);
  // The first prompt starts the output: title, colon and text, then the answer letters of each
  // button.
  EXPECT_EQ(prompts.find("Alert: Replace? [y]es/[n]o "), 0u);
  EXPECT_NE(prompts.find("Insert disk 2. [o]k/[c]ancel "), std::string::npos);
  EXPECT_NE(prompts.find("Create the folder E:\\New Folder? [y]es/[n]o "), std::string::npos);
}

TEST(UserInterface, RecordingAnswersFromItsQueues) {
  RecordingUi ui;
  ui.answers = {MessageResult::Yes};
  ui.chosen_paths = {"C:\\a.zip"};
  EXPECT_EQ(ui.Ask("1", "c", MessageIcon::Question, MessageButtons::YesNo), MessageResult::Yes);
  // The single queued answer was used by the first question, so this second one gets No.
  EXPECT_EQ(ui.Ask("2", "c", MessageIcon::Question, MessageButtons::YesNo), MessageResult::No);
  EXPECT_EQ(ui.OpenFile("Open a Zip File", "All Files (*.*)|*.*", "C:\\"), "C:\\a.zip");
  // OpenFile took the only queued path, so PickFolder returns nothing yet still records its
  // dialog, making two in all.
  EXPECT_EQ(ui.PickFolder("Pick", "C:\\x"), std::nullopt);
  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.questions[1].text, "2");
  ASSERT_EQ(ui.dialogs.size(), 2u);
  EXPECT_EQ(ui.dialogs[0].filter, "All Files (*.*)|*.*");
  EXPECT_EQ(ui.dialogs[1].folder, "C:\\x");
}

class DisplayTest : public SandboxTest {
 protected:
  DisplayTest() : SandboxTest({"DISPLAY", "WAYLAND_DISPLAY"}) {}
};

TEST_F(DisplayTest, ADisplayIsPresentWhenEitherVariableIsSet) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(DisplayPresent());
  setenv("DISPLAY", "", 1);
  // An empty DISPLAY counts as no display.
  EXPECT_FALSE(DisplayPresent());
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  EXPECT_TRUE(DisplayPresent());
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":0", 1);
  EXPECT_TRUE(DisplayPresent());
}

}  // namespace
}  // namespace platform

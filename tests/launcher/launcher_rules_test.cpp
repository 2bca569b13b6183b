// The launcher's rules that need no disc: start-up texts, clist.dat lines, versions, the
// application object's order and error box, and RunProgram.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "launcher/application.h"
#include "launcher/class_library.h"
#include "launcher/component_list.h"
#include "launcher/component_versions.h"
#include "launcher/disc_signatures.h"
#include "launcher/main_form.h"
#include "launcher/start_up.h"
#include "platform/date_time.h"
#include "platform/user_interface.h"
#include "tests/platform/pe_image.h"
#include "tests/temp_tree.h"

namespace {

using namespace launcher;
using testing::ElementsAre;
using testing::ElementsAreArray;

// JoinParams puts a space before each argument, so {"a", "b c"} becomes " a b c" with no quotes
// kept. RemoveUseTemp then cuts the first case-insensitive "USETEMP" from that text and reports
// whether it found one.
TEST(StartUp, ParamsAndUseTemp) {
  struct Case {
    std::vector<std::string> arguments;
    std::string params;  // after "USETEMP" was cut
    bool use_temp;
  };
  const Case cases[] = {
      {{}, "", false},
      {{"a", "b c"}, " a b c", false},  // a quoted argument's words become separate
      {{"usetemp"}, " ", true},
      {{"/UseTemp", "x"}, " / x", true},            // only the seven letters go
      {{"USETEMP", "usetemp"}, "  usetemp", true},  // only the first one
      {{"xUSETEMPy"}, " xy", true},
  };
  // RemoveUseTemp edits params in place, so the text is compared only after the call. For example,
  // " /UseTemp x" loses its seven letters and becomes " / x".
  for (const Case& c : cases) {
    std::string params = JoinParams(c.arguments);
    EXPECT_EQ(RemoveUseTemp(params), c.use_temp);
    EXPECT_EQ(params, c.params);
  }
}

// SemaphoreName upper-cases the name and keeps at most 255 characters, so 300 'a's come back as
// 255 'A's. ExtractFilePath keeps everything up to and including the last backslash, and
// IncludeTrailingBackslash adds one only when the text lacks it.
TEST(StartUp, SemaphoreNameAndPathParts) {
  EXPECT_EQ(SemaphoreName("Launch.exe"), "LAUNCH.EXE");
  EXPECT_EQ(SemaphoreName(std::string(300, 'a')), std::string(255, 'A'));
  EXPECT_EQ(LauncherFileName(), "launcher_tests");
  EXPECT_EQ(ExtractFilePath(R"(E:\disc\extractor)"), "E:\\disc\\");
  EXPECT_EQ(ExtractFilePath(R"(E:\extractor)"), "E:\\");
  EXPECT_EQ(ExtractFileName(R"(E:\disc\extractor)"), "extractor");
  EXPECT_EQ(IncludeTrailingBackslash("C:"), "C:\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\tmp\\"), "C:\\tmp\\");
}

// Each of "\r\n", "\n" and a lone "\r" ends one line, and a final terminator adds no empty line.
// So " A \r\r\n" gives " A " and one empty line, and empty input gives no lines.
TEST(ComponentList, LinesAsTheStringListReadsThem) {
  EXPECT_THAT(SplitLines("A.OCX\r\nV.UZY\nB.DLL\rC.TLB"),
              ElementsAre("A.OCX", "V.UZY", "B.DLL", "C.TLB"));
  EXPECT_THAT(SplitLines("A.OCX\r\n"), ElementsAre("A.OCX"));
  EXPECT_THAT(SplitLines("A\n\nB\n"), ElementsAre("A", "", "B"));
  EXPECT_THAT(SplitLines(" A \r\r\n"), ElementsAre(" A ", ""));
  EXPECT_TRUE(SplitLines("").empty());
}

TEST(ComponentList, LinesThatNameNoPlainFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "is empty"},
      {R"(sub\x.dll)", "has a folder part"},
      {"sub/x.dll", "has a folder part"},
      {"C:x.dll", "has a folder part"},
      {"..", "names the folder's parent"},
      {".", "names the folder itself"},
      {std::string("A.DLL\0.UZY", 11), "holds a control character"},
      {"A\x1B[2J.DLL", "holds a control character"},
      {"A\x7F.DLL", "holds a control character"},
  };
  // The embedded-NUL case is built with an explicit length so the bytes after the NUL stay in the
  // string. The failure message prints the line through EscapeControls so that control bytes stay
  // readable.
  for (const auto& [line, problem] : cases)
    EXPECT_EQ(ComponentNameProblem(line), problem) << EscapeControls(line);
  // Only "." and ".." exactly are refused, so a leading dot, inner dots, three dots and non-ASCII
  // UTF-8 bytes all pass.
  for (const char* plain : {"MSCOMCTL.OCX", ".hidden", "A..B.DLL", "...", "Ñandú.dll"})
    EXPECT_EQ(ComponentNameProblem(plain), std::nullopt) << plain;
  // Bytes below 0x20 and 0x7F become \x with two upper-case hex digits, while bytes of 0x80 and
  // above pass unchanged, which keeps the UTF-8 "ñ" intact.
  EXPECT_EQ(EscapeControls(std::string("A\0B\x1B\x7F\tC\xC3\xB1", 9)),
            "A\\x00B\\x1B\\x7F\\x09C\xC3\xB1");
}

// The launcher reads with the disc's signatures, yet its file holds none of them: a scan of it
// for records finds only the archive's.
TEST(DiscSignatures, BuiltAtRunTimeAndAbsentFromTheLauncherFile) {
  const DiscSignatures built = DiscSignaturesAtRunTime();
  EXPECT_EQ(built.central_header, kDiscCentralHeaderSignature);
  EXPECT_EQ(built.local_header, kDiscLocalHeaderSignature);
  EXPECT_EQ(built.end_record, kDiscEndRecordSignature);
  // YESARIA_BIN must name the folder holding the built extractor, and the file is read whole as
  // raw bytes.
  std::ifstream in(std::string(std::getenv("YESARIA_BIN")) + "/extractor", std::ios::binary);
  const std::string launcher((std::istreambuf_iterator<char>(in)), {});
  // A missing or empty file would make every search below pass, so the test first requires a file
  // of real size.
  ASSERT_GT(launcher.size(), 100000u);
  for (uint32_t signature : {built.central_header, built.local_header, built.end_record}) {
    // The four bytes are taken in the host's byte order, the order in which the value itself would
    // lie in the file.
    const std::string bytes(reinterpret_cast<const char*>(&signature), 4);
    EXPECT_EQ(launcher.find(bytes), std::string::npos) << bytes;
  }
}

TEST(ComponentVersions, MajorAndMinorOfTheText) {
  const std::pair<std::string, std::pair<int, int>> cases[] = {
      {"6.0.81.69", {6, 0}}, {"1.2", {1, 0}},    {"7", {0, 0}},
      {"6.1.", {6, 1}},      {" 5.9.1", {5, 9}}, {"$A.0.0", {10, 0}},
  };
  // These cases show that the text before the first dot is the major and the text between the
  // first and second dot is the minor, each missing part counting as 0. So "1.2" gives 1.0, "7"
  // gives 0.0, "6.1." gives 6.1, and the "$" prefix reads hex, giving 10 for "$A".
  for (const auto& [text, expected] : cases) {
    const ComponentVersion v = ParseVersion(text);
    EXPECT_EQ(std::make_pair(v.major, v.minor), expected) << text;
  }
  // A part that does not convert throws EConvertError. This covers the major "6, 0", the empty
  // major of ".1", the minor "x" and a major beyond the 32-bit range.
  for (const char* bad : {"6, 0.1", ".1", "6.x.1", "99999999999.0"}) {
    try {
      ParseVersion(bad);
      ADD_FAILURE() << bad << " was taken";
    } catch (const platform::EConvertError& e) {
      EXPECT_THAT(e.Message(), testing::EndsWith("' is not a valid integer value")) << bad;
    }
  }
}

TEST(ComponentVersions, ReplaceOrKeep) {
  struct Case {
    const char* work;
    const char* system;
    int32_t work_stamp;
    int32_t system_stamp;
    bool replace;
  };
  const Case cases[] = {
      {"6.1.0.1", "6.0.9.9", 100, 200, true},  // higher minor, though older
      {"5.9", "6.0.1", 300, 200, false},       // lower major: kept
      {"7.0.1", "6.9.1", 100, 200, true},      // higher major
      {"6.0.1", "6.0.2", 300, 200, true},      // equal major and minor: by date
      {"6.0.1", "6.0.2", 200, 200, false},     // equal stamps: kept
      {"6.0.1", "6.0.2", 100, 200, false},     // system newer: kept
      {"", "", 300, 200, true},                // no versions: by date
      {"", "", 100, 200, false},
      {"", "6.0.1", 300, 200, true},       // one version missing: by date
      {"6.0.1", "", 100, 200, true},       // higher version still counts
      {"1.0.0", "6.0.1", -1, 200, false},  // a missing working copy is never newer
      {"7", "6", 300, 200, true},          // no "." on either side: 0.0 each, by date
      {"abc.1", "6.0.1", 300, 200, true},  // a text that does not convert: as if empty
      {"abc.1", "6.0.1", 100, 200, false},
      {"6.0.1", "x.y.z", 100, 200, true},  // 6.0 against 0.0
  };
  // The table shows that a higher major or minor in the working copy replaces even when it is
  // older, and a lower one keeps. Equal versions fall back to the stamps, where only a strictly
  // greater working stamp replaces, and a working stamp of -1 never replaces.
  for (const Case& c : cases)
    EXPECT_EQ(ShouldReplace(c.work, c.system, c.work_stamp, c.system_stamp), c.replace)
        << c.work << " / " << c.system << " " << c.work_stamp << " / " << c.system_stamp;
}

TEST(ComponentVersions, FileVersionOnlyFromTheUsEnglishBlock) {
  tests::TempTree tree;
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=" + tree.root());
  auto write = [&](const std::string& name, const pe_image::Bytes& bytes) {
    std::ofstream(tree.Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  };
  // The two images differ only in the language block that holds the same FileVersion string.
  write("us.dll", pe_image::Image(pe_image::VersionInfo("040904E4", {{"FileVersion", "6.1.0.1"}})));
  write("de.dll", pe_image::Image(pe_image::VersionInfo("040704B0", {{"FileVersion", "6.1.0.1"}})));
  tree.File("text.dll", "no program");
  EXPECT_EQ(GetFileVersionText(R"(C:\us.dll)"), "6.1.0.1");
  EXPECT_EQ(GetFileVersionText(R"(C:\de.dll)"), "");
  EXPECT_EQ(GetFileVersionText(R"(C:\text.dll)"), "");
  EXPECT_EQ(GetFileVersionText(R"(C:\missing.dll)"), "");
  // A file that cannot be found has stamp -1, which ShouldReplace treats as never newer.
  EXPECT_EQ(FileStamp(R"(C:\missing.dll)"), -1);
  // The stamp read back is the packed DOS date-time just written, compared as a raw number.
  ASSERT_TRUE(platform::SetFileDosDateTime(R"(C:\text.dll)", 0x5A216000));
  EXPECT_EQ(FileStamp(R"(C:\text.dll)"), 0x5A216000);
}

TEST(ClassLibrary, IntegerConversionAndErrors) {
  // Leading spaces, a sign and a "0x" prefix are accepted, and both ends of the 32-bit range
  // convert. A trailing space, a lone sign, an exponent or a value one past the top throws.
  EXPECT_EQ(StrToInt("  -42"), -42);
  EXPECT_EQ(StrToInt("0x1F"), 31);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  for (const char* bad : {"", "-", "4 ", "2147483648", "1e3"})
    EXPECT_THROW(StrToInt(bad), platform::EConvertError) << bad;
  // A known code maps to its system text, while an unknown one falls back to "OLE error" and eight
  // hex digits.
  EXPECT_EQ(EOleSysError(static_cast<platform::HRESULT>(0x80029C4A)).Message(),
            "Error loading type library/DLL.");
  EXPECT_EQ(EOleSysError(static_cast<platform::HRESULT>(0x80001234)).Message(),
            "OLE error 80001234");
}

// A form that records what the application does with it.
struct RecordingForm : TForm {
  // These fields are static and shared by every RecordingForm, so each test must reset them before
  // use.
  static inline std::vector<std::string> events;
  static inline bool fail_create = false;
  static inline bool fail_show = false;
  void DoCreate() override {
    // The event is recorded before any throw, so a failed creation still shows in the list.
    events.push_back("create");
    if (fail_create) throw std::runtime_error("Cannot create file \"C:\\x\"");
  }
  void DoShow() override {
    events.push_back("show");
    if (fail_show) throw std::runtime_error("Not a valid zip file!");
  }
};

TEST(ApplicationObject, CreationOrderShowingAndTheErrorBox) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  TApplication application;
  application.Title = "extractor";
  RecordingForm::events.clear();
  RecordingForm::fail_create = true;
  RecordingForm::fail_show = true;
  std::unique_ptr<RecordingForm> first, second;
  // CreateForm reports the exception in an error box and returns, so the second form is still
  // created.
  application.CreateForm(first);  // fails, and creation goes on
  RecordingForm::fail_create = false;
  application.CreateForm(second);
  // Run shows the first form created, even though its creation failed. Its show fails too, and
  // that failure becomes the second error box.
  application.Run();  // shows the first form only
  EXPECT_THAT(RecordingForm::events, ElementsAre("create", "create", "show"));
  ASSERT_EQ(ui.messages.size(), 2u);
  // ErrorBoxText adds a full stop unless the text already ends with one, so "Done." stays as it
  // is.
  EXPECT_EQ(ui.messages[0].text, "Cannot create file \"C:\\x\".");  // a full stop appended
  EXPECT_EQ(ui.messages[1].text, "Not a valid zip file!.");
  EXPECT_EQ(ui.messages[1].caption, "extractor");
  EXPECT_EQ(ui.messages[1].icon, platform::MessageIcon::Error);
  EXPECT_EQ(ErrorBoxText("Failed to excecute program C:\\x. Error Code 2"),
            "Failed to excecute program C:\\x. Error Code 2.");
  EXPECT_EQ(ErrorBoxText("Done."), "Done.");

  // Terminate is a request: the caller goes on, and Run finds it.
  EXPECT_FALSE(application.Terminated());
  // Terminate only sets the flag that Terminated reports, and nothing stops at the call.
  application.Terminate();
  EXPECT_TRUE(application.Terminated());
}

class RunProgramTest : public testing::Test {
 protected:
  tests::TempTree tree;
  // Drive C maps to the host root, so any absolute host path has a drive-letter form.
  tests::ScopedEnv drives{"YESARIA_DRIVES", "C=/"};
  std::string Dos(const std::string& relative) const {
    // For example, "/tmp/t/exit7" becomes "C:\tmp\t\exit7".
    std::string path = "C:" + tree.Path(relative);
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
};

TEST_F(RunProgramTest, WaitsAndGivesTheExitCode) {
  tree.File("exit7", "#!/bin/sh\nexit 7\n");
  chmod(tree.Path("exit7").c_str(), 0755);
  // A waited-for program returns its exit status, while one not waited for returns 0 whatever it
  // exits with.
  EXPECT_EQ(RunProgram(Dos("exit7"), true, "", 1), 7);
  EXPECT_EQ(RunProgram("C:\\bin\\false", false, "", 1), 0);  // not waited for
}

TEST_F(RunProgramTest, FailuresNameTheProgramAndTheWindowsCode) {
  tree.File("garbage.exe", "\x01\x02 not a program");
  chmod(tree.Path("garbage.exe").c_str(), 0755);
  tree.File("text.exe", "#!/bin/sh\n");
  chmod(tree.Path("text.exe").c_str(), 0644);
  const std::pair<std::string, int> cases[] = {
      {Dos("missing.exe"), 2}, {Dos("text.exe"), 5}, {Dos("garbage.exe"), 193}};
  for (const auto& [program, code] : cases) {
    try {
      RunProgram(program, true, program + " /Q", 1);
      ADD_FAILURE() << program << " started";
    } catch (const ELauncherError& e) {
      EXPECT_EQ(e.Message(),
                "Failed to excecute program " + program + ". Error Code " + std::to_string(code));
    }
  }
}

TEST_F(RunProgramTest, RefusesWhatTheBuffersCouldNotHold) {
  tree.File("ok", "#!/bin/sh\n");
  chmod(tree.Path("ok").c_str(), 0755);
  const std::string program = Dos("ok");
  // The padding makes the command line exactly 255 characters, the largest length that is
  // accepted.
  EXPECT_NO_THROW(RunProgram(program, true, program + std::string(255 - program.size(), 'x'), 1));
  try {
    RunProgram(program, true, program + std::string(256 - program.size(), 'x'), 1);
    ADD_FAILURE() << "a command line of 256 characters was taken";
  } catch (const ELauncherError& e) {
    EXPECT_EQ(e.Message(),
              "Cannot start " + program + ": its command line is longer than 255 characters");
  }
  // Three characters of prefix plus 253 make a 256-character program name, which is refused even
  // when the program is not waited for.
  const std::string long_name = "C:\\" + std::string(253, 'a');
  EXPECT_THROW(RunProgram(long_name, false, "", 1), ELauncherError);
}

}  // namespace

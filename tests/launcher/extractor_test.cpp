// The launcher end to end: discs built in a sandbox, run as the disc starts them, with what
// they leave in the working and system folders and what the programs they start were told.
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <thread>

#include "platform/registry.h"
#include "tests/launcher/disc_sandbox.h"
#include "tests/platform/pe_image.h"
#include "tests/platform/type_library_image.h"

namespace launcher_tests {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

class Extractor : public DiscSandbox {
 protected:
  // Components before and after the viewer's line, one that registers itself, a type library,
  // and the four setup programs.
  void StandardContent() {
    Content("MSCOMCTL.OCX", "ocx", 0600);
    fs::copy_file(REGISTER_SERVER_FIXTURE, content / "REGSERV.DLL");
    const type_library_image::Bytes types =
        type_library_image::MsftLibrary("Types", "C:\\Help\\types.hlp");
    Content("TYPES.TLB", std::string(types.begin(), types.end()), 0600);
    Program("VIEWER.UZY");
    Content("EXTRA.DLL", "dll", 0600);
    Content("README.TXT", "readme");
    List({"MSCOMCTL.OCX", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY", "EXTRA.DLL"});
    for (const char* setup : {"DOTNETFX.EXE", "MDAC_TYP.EXE", "VBRUN60.EXE", "VBRUN50.EXE"})
      Program(setup, true);
  }

  std::string At(const fs::path& folder) const { return " @" + folder.string(); }

  // Data that deflate cannot shrink, so an entry holding it is stored as it is, and a marker
  // placed in it can be found in the disc and damaged there.
  static std::string Noise() {
    std::string data;
    for (uint32_t x = 1; data.size() < 100000; x = x * 1103515245 + 12345)
      data += static_cast<char>(x >> 24);
    return data;
  }
  static constexpr const char* kMarker = "damage-the-entry-here";

  // Flips a bit of the marker in a disc's archive.
  static void DamageMarker(std::string& disc_bytes) {
    disc_bytes[disc_bytes.find(kMarker, fs::file_size(Launcher()))] ^= 1;
  }

  // The lines of a setup program that was waited for.
  std::vector<std::string> SetupRun(const std::string& name) const {
    return {name + " [/Q] start" + At(temp), name + " end"};
  }

  void WriteRegistry(const std::string& install_root) const {
    std::ofstream(tree.Path("registry.reg"))
        << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\.NETFramework]\n"
        << "\"InstallRoot\"=\"" << install_root << "\"\n";
  }

  // Two discs whose launchers share one name: the first, on drive E:, starts A.UZY after a
  // setup program that waits until `go` exists; the second, built in a folder of its own and
  // returned, starts B.UZY.
  fs::path BuildTwoDiscs(const fs::path& go) {
    Program("A.UZY");
    Program("MDAC_TYP.EXE", false, go);
    List({"A.UZY"});
    BuildDisc();
    fs::remove_all(content);
    fs::create_directories(content);
    Program("B.UZY");
    List({"B.UZY"});
    return BuildDisc("extractor", tree.Path("second"));
  }
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(Extractor, FirstRunFromACdInstallsEverythingAndStartsTheViewer) {
  StandardContent();
  BuildDisc();
  const tests::ProcessResult run = Launch({"a", "b c"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_EQ(LogLines(), Join({{"registered"},
                              SetupRun("DOTNETFX.EXE"),
                              SetupRun("MDAC_TYP.EXE"),
                              SetupRun("VBRUN60.EXE"),
                              SetupRun("VBRUN50.EXE"),
                              {"VIEWER.UZY [a] [b] [c] [/CDROM=E:\\]" + At(temp)}}));

  // Components before the viewer's line are tidied away, the runtime setups deleted, the list
  // and the scratch archive gone; the viewer stays, hidden.
  EXPECT_THAT(Names(temp),
              ElementsAre("DOTNETFX.EXE", "EXTRA.DLL", "MDAC_TYP.EXE", "README.TXT", "VIEWER.UZY"));
  EXPECT_TRUE(Hidden(temp / "VIEWER.UZY"));
  EXPECT_FALSE(Hidden(temp / "EXTRA.DLL"));
  EXPECT_THAT(Names(system),
              ElementsAre("EXTRA.DLL", "MSCOMCTL.OCX", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY"));
  for (const std::string& name : Names(system)) {
    EXPECT_EQ(OtherBits(system / name), 05) << name;  // Everyone reads and runs, no more
    EXPECT_EQ(Read(system / name), Read(content / name)) << name;
  }
  // The type library is recorded where it was installed, with its help folder.
  platform::TRegistry registry;
  registry.SetRootKey(platform::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Yesaria\\TypeLibraries\\TYPES.TLB"));
  EXPECT_EQ(registry.ReadString("Path"), *platform::DosPath(system.string()) + "\\TYPES.TLB");
  EXPECT_EQ(registry.ReadString("HelpDir"), "C:\\Help\\");
}

// Copies into a system folder the launcher may not write to all fail: each is told in the one
// box after the pass, the working copies stay (none is tidied away), and the viewer starts.
// The next run, with the folder writable, installs them. (Root writes anywhere: its launcher
// runs without the capabilities that override file permissions.)
TEST_F(Extractor, AReadOnlySystemFolderIsReportedAndTheWorkingCopiesStay) {
  StandardContent();
  BuildDisc();
  std::vector<std::string> argv = {(disc / "extractor").string()};
  if (geteuid() == 0)
    argv.insert(argv.begin(), {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
  fs::permissions(system, fs::perms::owner_read | fs::perms::owner_exec);
  const tests::ProcessResult run = tests::RunChild(argv, tree.root());
  EXPECT_EQ(run.status, 1);
  const std::string installed = *platform::DosPath(system.string()) + "\\";
  std::string expected = "extractor: Not every component could be installed:\n";
  for (const char* name : {"MSCOMCTL.OCX", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY", "EXTRA.DLL"})
    expected +=
        std::string(name) + " could not be copied to " + installed + name + ": Access is denied.\n";
  EXPECT_EQ(run.err, expected);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_THAT(LogLines(), Not(Contains("registered")));
  EXPECT_THAT(Names(system), IsEmpty());
  EXPECT_THAT(Names(temp), ElementsAre("DOTNETFX.EXE", "EXTRA.DLL", "MDAC_TYP.EXE", "MSCOMCTL.OCX",
                                       "README.TXT", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY"));

  fs::permissions(system, fs::perms::owner_all);
  fs::remove(log);
  const tests::ProcessResult again = Launch();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(Names(system),
              ElementsAre("EXTRA.DLL", "MSCOMCTL.OCX", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY"));
  EXPECT_THAT(Names(temp),
              ElementsAre("DOTNETFX.EXE", "EXTRA.DLL", "MDAC_TYP.EXE", "README.TXT", "VIEWER.UZY"));
}

// A component whose registration fails, whatever the way, neither takes the launcher down nor
// counts as installed: it is told after the pass, leaves the system folder, keeps its working
// copy, and the viewer starts. The next run installs and registers it again.
TEST_F(Extractor, AComponentThatFailsItsRegistrationIsToldAndRegisteredOnTheNextRun) {
  fs::copy_file(REGISTER_SERVER_FIXTURE, content / "REGSERV.DLL");
  Content("BROKEN.TLB", "no type library");
  Program("VIEWER.UZY");
  List({"REGSERV.DLL", "BROKEN.TLB", "VIEWER.UZY"});
  BuildDisc();
  const std::pair<const char*, std::string> cases[] = {
      {"abort", "the registration crashed (signal 6)"},
      {"exit", "the library ended the process during its registration (exit code 0)"},
      {"fail", "DllRegisterServer returned the failure code 0x80004005"},
  };
  for (const auto& [action, failure] : cases) {
    SCOPED_TRACE(action);
    for (const fs::path& folder : {temp, system})
      for (const std::string& name : Names(folder))
        fs::remove(folder / name);
    fs::remove(log);
    Set("REGISTER_SERVER_ACTION", action);
    const tests::ProcessResult run = Launch();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "extractor: Not every component could be installed:\n"
              "REGSERV.DLL was not registered: " +
                  failure +
                  ".\n"
                  "BROKEN.TLB was not registered: Error loading type library/DLL.\n");
    ASSERT_TRUE(LogShows("VIEWER.UZY"));
    EXPECT_THAT(Names(system), ElementsAre("VIEWER.UZY"));
    EXPECT_THAT(Names(temp), ElementsAre("BROKEN.TLB", "REGSERV.DLL", "VIEWER.UZY"));
  }
  // The next run into the same folders: the library is installed and registers itself.
  fs::remove(log);
  Set("REGISTER_SERVER_ACTION", std::nullopt);
  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.err,
            "extractor: Not every component could be installed:\n"
            "BROKEN.TLB was not registered: Error loading type library/DLL.\n");
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_THAT(LogLines(), ElementsAre("registered", "VIEWER.UZY [/CDROM=E:\\]" + At(temp)));
  EXPECT_THAT(Names(system), ElementsAre("REGSERV.DLL", "VIEWER.UZY"));
}

TEST_F(Extractor, AnInstalledFrameworkSkipsItsSetup) {
  StandardContent();
  BuildDisc();
  WriteRegistry("C:\\\\Windows\\\\Microsoft.NET\\\\Framework\\\\");
  EXPECT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_EQ(LogLines(), Join({{"registered"},
                              SetupRun("MDAC_TYP.EXE"),
                              SetupRun("VBRUN60.EXE"),
                              SetupRun("VBRUN50.EXE"),
                              {"VIEWER.UZY [/CDROM=E:\\]" + At(temp)}}));
  EXPECT_THAT(Names(temp), Contains("DOTNETFX.EXE"));
}

TEST_F(Extractor, ASecondRunExtractsOnlyWhatIsMissingOrNewerAndRunsNoSetup) {
  StandardContent();
  Content("NOTES.TXT", "notes");
  const auto version = [](const char* text) {
    const pe_image::Bytes image =
        pe_image::Image(pe_image::VersionInfo("040904E4", {{"FileVersion", text}}));
    return std::string(image.begin(), image.end());
  };
  Content("VER.DLL", version("6.1.0.1"));
  Content("ODD.DLL", version("abc.1"));  // a version that does not convert: the dates decide
  List({"MSCOMCTL.OCX", "REGSERV.DLL", "TYPES.TLB", "VIEWER.UZY", "EXTRA.DLL", "VER.DLL",
        "ODD.DLL"});
  BuildDisc();
  ASSERT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  fs::remove(log);

  const std::time_t now = std::time(nullptr);
  const std::time_t year_2001 = 978350400;
  std::ofstream(temp / "README.TXT") << "edited";  // newer than its entry: kept
  SetModified(temp / "README.TXT", now + 86400);
  SetModified(temp / "NOTES.TXT", year_2001);          // older than its entry: extracted again
  fs::remove(temp / "EXTRA.DLL");                      // missing: extracted again
  SetModified(system / "EXTRA.DLL", year_2001);        // older, no versions: replaced
  std::ofstream(system / "MSCOMCTL.OCX") << "custom";  // newer, no versions: kept
  SetModified(system / "MSCOMCTL.OCX", now + 86400);
  std::ofstream(system / "VER.DLL") << version("6.0.9.9");  // lower version though newer
  SetModified(system / "VER.DLL", now + 86400);

  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  // No setup program, no registration.
  EXPECT_THAT(LogLines(), ElementsAre("VIEWER.UZY [/CDROM=E:\\]" + At(temp)));
  EXPECT_THAT(Names(temp), ElementsAre("DOTNETFX.EXE", "EXTRA.DLL", "MDAC_TYP.EXE", "NOTES.TXT",
                                       "ODD.DLL", "README.TXT", "VER.DLL", "VIEWER.UZY"));
  EXPECT_EQ(Read(temp / "README.TXT"), "edited");
  EXPECT_EQ(Read(temp / "NOTES.TXT"), "notes");
  EXPECT_TRUE(Hidden(temp / "VIEWER.UZY"));
  EXPECT_EQ(Read(system / "EXTRA.DLL"), "dll");
  EXPECT_EQ(Read(system / "MSCOMCTL.OCX"), "custom");
  EXPECT_EQ(Read(system / "VER.DLL"), version("6.1.0.1"));
}

TEST_F(Extractor, WorkingFolderAndViewerArgumentsByDriveAndUseTemp) {
  Program("VIEWER.UZY");
  List({"VIEWER.UZY"});
  BuildDisc();
  struct Case {
    const char* drive_type;
    std::vector<std::string> arguments;
    fs::path work;
    std::string viewer_arguments;
  };
  const Case cases[] = {
      {"cdrom", {"a", "b c"}, temp, " [a] [b] [c] [/CDROM=E:\\]"},
      {"removable", {"USETEMP"}, temp, " [/CDROM=E:\\]"},
      {"fixed", {}, disc, ""},                         // an empty command line
      {"fixed", {"/usetemp", "x"}, temp, " [/] [x]"},  // only the seven letters go
      {"remote", {}, disc, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive_type + std::string(" ") + testing::PrintToString(c.arguments));
    SetDriveType(c.drive_type);
    const tests::ProcessResult run = Launch(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(LogShows("VIEWER.UZY"));
    EXPECT_THAT(LogLines(), ElementsAre("VIEWER.UZY" + c.viewer_arguments + At(c.work)));
    EXPECT_TRUE(fs::exists(c.work / "VIEWER.UZY"));
    fs::remove(log);
    fs::remove(c.work / "VIEWER.UZY");
  }
}

TEST_F(Extractor, ALauncherInsideTheTemporaryFolderToldUseTempWorksInTheRootOfC) {
  const fs::path c = tree.Path("c");
  fs::create_directories(c / "temp");
  fs::permissions(c / "temp", fs::perms::owner_all);
  Set("YESARIA_DRIVES", "C=" + c.string());
  Set("TMPDIR", (c / "temp").string());
  Set("YESARIA_SYSTEM_DIR", (c / "system").string());
  Program("VIEWER.UZY");
  List({"VIEWER.UZY"});
  const fs::path launcher = BuildDisc("extractor", c / "temp");
  const tests::ProcessResult run = Launch({"USETEMP"}, launcher);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_THAT(LogLines(), ElementsAre("VIEWER.UZY" + At(c)));
}

TEST_F(Extractor, TheAuxiliaryProgramStartsFromTheSystemFolderInsteadOfTheViewer) {
  Program("VIEWER.UZY");
  Program("dl0012.exe");
  List({"VIEWER.UZY"});
  BuildDisc();
  EXPECT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("dl0012.exe"));
  EXPECT_THAT(LogLines(), ElementsAre("dl0012.exe [E:\\extractor]" + At(temp)));
  EXPECT_TRUE(fs::exists(system / "dl0012.exe"));
  EXPECT_FALSE(fs::exists(temp / "dl0012.exe"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_THAT(LogLines(), Not(Contains(StartsWith("VIEWER.UZY"))));
}

TEST_F(Extractor, AViewerCommandLineLongerThan255CharactersIsRefused) {
  Program("VIEWER.UZY");
  List({"VIEWER.UZY"});
  BuildDisc();
  const tests::ProcessResult run = Launch(std::vector<std::string>(30, "argument-9"));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("VIEWER.UZY: its command line is longer than 255 characters."));
  // The semaphore was released: the next launcher runs at once and starts the viewer.
  EXPECT_EQ(Launch({"short"}).status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_THAT(LogLines(), ElementsAre("VIEWER.UZY [short] [/CDROM=E:\\]" + At(temp)));
}

// Empty lines name nothing and pass without a word; lines that name no plain file are skipped
// and told, escaped, in the one box after the pass, and nothing reaches either folder itself
// or a file outside them; so is a line whose file the archive does not carry. The viewer starts
// all the same.
TEST_F(Extractor, ListLinesThatNameNoPlainFileAreSkippedAndReportedAfterThePass) {
  const std::string long_name = std::string(250, 'L') + ".DLL";
  Content(long_name, "long");
  Program("VIEWER.UZY");
  Content("GOOD.DLL", "good");
  Content("A..B.DLL", "dots");
  List({"", "..", "..\\UP.DLL", "sub\\X.DLL", ".", "C:Y.DLL", long_name, "GOOD.DLL",
        std::string("NUL.DLL\0.UZY", 12), "ESC\x1B[2J.DLL", "A..B.DLL", "NOWHERE.DLL", "VIEWER.UZY",
        ""});
  BuildDisc();
  fs::permissions(system, fs::perms::owner_all);
  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.status, 1);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  const std::string skipped = "\" of clist.dat was skipped: it ";
  EXPECT_EQ(run.err,
            "extractor: Not every component could be installed:\n"
            "The line \"..\" of clist.dat was skipped: it names the folder's parent.\n"
            "The line \"..\\UP.DLL" +
                skipped +
                "has a folder part.\n"
                "The line \"sub\\X.DLL" +
                skipped +
                "has a folder part.\n"
                "The line \"." +
                skipped +
                "names the folder itself.\n"
                "The line \"C:Y.DLL" +
                skipped +
                "has a folder part.\n"
                "The line \"" +
                long_name + skipped +
                "makes a path longer than 255 characters.\n"
                "The line \"NUL.DLL\\x00.UZY" +
                skipped +
                "holds a control character.\n"
                "The line \"ESC\\x1B[2J.DLL" +
                skipped +
                "holds a control character.\n"
                "NOWHERE.DLL is not in the working folder " +
                *platform::DosPath(temp.string()) + "\\: the archive does not carry it.\n");
  EXPECT_THAT(Names(system), ElementsAre("A..B.DLL", "GOOD.DLL", "VIEWER.UZY"));
  EXPECT_FALSE(fs::exists(tree.Path("UP.DLL")));
  EXPECT_EQ(OtherBits(system), 0);  // no access right reached the folders themselves
  EXPECT_EQ(OtherBits(temp), 0);
}

TEST_F(Extractor, ASetupProgramThatCannotStartEndsTheLauncherWithItsError) {
  Program("VIEWER.UZY");
  List({"VIEWER.UZY"});
  Program("DOTNETFX.EXE", true);
  Content("MDAC_TYP.EXE", "\x01\x02 a damaged program", 0755);
  Program("VBRUN60.EXE", true);
  BuildDisc();
  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.status, 1);
  std::optional<std::string> work = platform::DosPath(temp.string());
  ASSERT_TRUE(work);
  EXPECT_EQ(run.err,
            "extractor: Failed to excecute program " + *work + "\\MDAC_TYP.EXE. Error Code 193.\n");
  EXPECT_EQ(LogLines(), SetupRun("DOTNETFX.EXE"));  // nothing after it ran
  EXPECT_FALSE(fs::exists(temp / "xduyefda.zip"));

  // The run took its viewer away again, so the next start is a first run as well; the
  // semaphore was released, so it runs at once. With a sound MDAC_TYP.EXE it completes.
  EXPECT_FALSE(fs::exists(temp / "VIEWER.UZY"));
  fs::remove(log);
  Program("MDAC_TYP.EXE", true);
  SetModified(content / "MDAC_TYP.EXE", std::time(nullptr) + 60);  // newer than the damaged one
  BuildDisc();
  EXPECT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_EQ(LogLines(), Join({SetupRun("DOTNETFX.EXE"),
                              SetupRun("MDAC_TYP.EXE"),
                              SetupRun("VBRUN60.EXE"),
                              {"VIEWER.UZY [/CDROM=E:\\]" + At(temp)}}));
}

// Without clist.dat nothing is installed and no viewer is named, but the pass goes on: the
// setup programs of a first run run, the runtime setups are removed, and the auxiliary program
// starts.
TEST_F(Extractor, WithoutAComponentListThePassGoesOnWithNothingToInstall) {
  Program("VIEWER.UZY");
  Program("MDAC_TYP.EXE", true);
  Program("VBRUN60.EXE", true);
  BuildDisc();
  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(LogLines(), Join({SetupRun("MDAC_TYP.EXE"), SetupRun("VBRUN60.EXE")}));
  EXPECT_THAT(Names(system), IsEmpty());
  EXPECT_THAT(Names(temp), ElementsAre("MDAC_TYP.EXE", "VIEWER.UZY"));

  fs::remove(log);
  Program("dl0012.exe");
  BuildDisc();
  EXPECT_EQ(Launch().status, 0);  // not blocked by the first one; a second run: no setup
  ASSERT_TRUE(LogShows("dl0012.exe"));
  EXPECT_THAT(LogLines(), ElementsAre("dl0012.exe [E:\\extractor]" + At(temp)));
}

TEST_F(Extractor, ALauncherAsBuiltSaysItCarriesNoArchive) {
  const fs::path launcher = disc / "extractor";
  fs::create_directories(disc);
  fs::copy_file(Launcher(), launcher);
  const tests::ProcessResult run = Launch({}, launcher);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, StartsWith("extractor: This launcher carries no archive. mkdisc makes"));
  EXPECT_THAT(Names(temp), IsEmpty());
  EXPECT_THAT(Names(system), IsEmpty());
}

// A damaged first disc ends the run with its error and leaves nothing of itself: no scratch
// archive, no damaged entry, and no viewer, so that a good disc afterwards makes a first run
// with its setup programs. A damaged central directory is told as such: the scan for entries
// finds only the archive's own records, none in the launcher's code.
TEST_F(Extractor, ADamagedArchiveEndsTheLauncherWithItsError) {
  Program("VIEWER.UZY");
  Program("MDAC_TYP.EXE", true);
  Content("EXTRA.DLL", Noise() + kMarker + Noise());
  List({"EXTRA.DLL", "VIEWER.UZY"});
  const fs::path launcher = BuildDisc();
  struct Case {
    const char* damage;
    std::function<void(std::string&)> apply;
    std::string message;
  };
  const Case cases[] = {
      {"end record cut off", [](std::string& bytes) { bytes.resize(bytes.size() - 22); },
       "extractor: Incomplete Zip File.\n"},
      {"entry data changed", [&](std::string& bytes) { DamageMarker(bytes); },
       "extractor: The archive is damaged: EXTRA.DLL failed its CRC check.\n"},
      {"central directory damaged",
       [&](std::string& bytes) {
         bytes.replace(bytes.find("YEDC", fs::file_size(Launcher())), 4, "XXXX");
       },
       "extractor: The archive is damaged: its directory cannot be read.\n"},
  };
  const std::string good = Read(launcher);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string bytes = good;
    c.apply(bytes);
    std::ofstream(launcher, std::ios::binary | std::ios::trunc) << bytes;
    const tests::ProcessResult run = Launch();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    for (const char* name : {"xduyefda.zip", "EXTRA.DLL", "VIEWER.UZY"})
      EXPECT_FALSE(fs::exists(temp / name)) << name;
    EXPECT_THAT(Names(system), IsEmpty());
    EXPECT_THAT(LogLines(), IsEmpty());
  }
  std::ofstream(launcher, std::ios::binary | std::ios::trunc) << good;
  EXPECT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_EQ(LogLines(), Join({SetupRun("MDAC_TYP.EXE"), {"VIEWER.UZY [/CDROM=E:\\]" + At(temp)}}));
}

// A damaged disc after a good first run: the viewer's new copy fails its check, and the one
// the first run installed stays, hidden, and still counts: the good disc afterwards makes a
// second run, without setup programs.
TEST_F(Extractor, ADamagedViewerOnASecondDiscKeepsTheInstalledOne) {
  Program("VIEWER.UZY");
  std::ofstream(content / "VIEWER.UZY", std::ios::app) << "exit 0\n" << Noise() << kMarker;
  Program("MDAC_TYP.EXE", true);
  List({"VIEWER.UZY"});
  const fs::path launcher = BuildDisc();
  ASSERT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  fs::remove(log);
  const std::string installed = Read(temp / "VIEWER.UZY");

  const std::string good = Read(launcher);
  std::string damaged = good;
  DamageMarker(damaged);
  std::ofstream(launcher, std::ios::binary | std::ios::trunc) << damaged;
  const tests::ProcessResult run = Launch();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "extractor: The archive is damaged: VIEWER.UZY failed its CRC check.\n");
  EXPECT_EQ(Read(temp / "VIEWER.UZY"), installed);
  EXPECT_TRUE(Hidden(temp / "VIEWER.UZY"));
  EXPECT_THAT(Names(temp), ElementsAre("MDAC_TYP.EXE", "VIEWER.UZY", "clist.dat"));
  EXPECT_THAT(LogLines(), IsEmpty());

  std::ofstream(launcher, std::ios::binary | std::ios::trunc) << good;
  EXPECT_EQ(Launch().status, 0);
  ASSERT_TRUE(LogShows("VIEWER.UZY"));
  EXPECT_THAT(LogLines(), ElementsAre("VIEWER.UZY [/CDROM=E:\\]" + At(temp)));
}

// A start-up that cannot go on ends in the error box and exit status 1, before anything is
// written: a malformed drive table, a launcher on no drive, a lock folder that is not the user's
// own and private. Whatever failed, the box has the launcher's name as its caption.
TEST_F(Extractor, StartUpFailuresEndInTheErrorBox) {
  Program("VIEWER.UZY");
  List({"VIEWER.UZY"});
  BuildDisc();
  const fs::path locks = tree.Path("run/yesaria");
  struct Case {
    const char* failure;
    std::function<void()> arrange;
    std::string message;
    bool needs_root = false;  // only root can give a folder to another user
  };
  const Case cases[] = {
      {"malformed drive table", [&] { Set("YESARIA_DRIVES", "C=/;E=relative:cdrom"); },
       "YESARIA_DRIVES: bad entry \"E=relative:cdrom\""},
      {"no drive holds the launcher", [&] { Set("YESARIA_DRIVES", "C=" + temp.string()); },
       "No drive holds the launcher's file " + (disc / "extractor").string() + "."},
      {"lock folder open to others",
       [&] {
         fs::create_directories(locks);
         fs::permissions(locks, fs::perms::all);
       },
       "Cannot create the semaphore EXTRACTOR in " + locks.string() + ": Access is denied."},
      {"lock folder of another user",
       [&] {
         fs::create_directories(locks);
         fs::permissions(locks, fs::perms::owner_all);
         ASSERT_EQ(chown(locks.c_str(), getpwnam("nobody")->pw_uid, -1), 0);
       },
       "Cannot create the semaphore EXTRACTOR in " + locks.string() + ": Access is denied.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    if (c.needs_root && geteuid() != 0) continue;
    c.arrange();
    const tests::ProcessResult run = Launch();
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, StartsWith("extractor: " + c.message));
    EXPECT_THAT(Names(temp), IsEmpty());
    EXPECT_THAT(LogLines(), IsEmpty());
    SetDriveType("cdrom");
    fs::remove_all(locks);
  }
  // With a sound drive table and lock folder the same disc works.
  EXPECT_EQ(Launch().status, 0);
  EXPECT_TRUE(LogShows("VIEWER.UZY"));
}

// Two launchers of one file name, from two discs: the second waits until the first one's
// pass has ended, though the first one is held in a setup program meanwhile.
TEST_F(Extractor, TwoLaunchersOfOneNameRunOneAfterTheOther) {
  const fs::path go = tree.Path("go");
  const fs::path second = BuildTwoDiscs(go);

  tests::ChildProcess first({(disc / "extractor").string()}, tree.root());
  ASSERT_TRUE(LogShows("MDAC_TYP.EXE [/Q] start"));
  tests::ChildProcess waiting({second.string()}, tree.root());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_THAT(LogLines(), Not(Contains(StartsWith("B.UZY"))));
  std::ofstream(go) << "go";
  EXPECT_EQ(first.Wait().status, 0);
  EXPECT_EQ(waiting.Wait().status, 0);
  ASSERT_TRUE(LogShows("B.UZY"));
  ASSERT_TRUE(LogShows("A.UZY"));
  const std::vector<std::string> lines = LogLines();
  const auto at = [&](const std::string& start) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.starts_with(start); }) -
           lines.begin();
  };
  EXPECT_LT(at("MDAC_TYP.EXE end"), at("B.UZY"));
}

TEST_F(Extractor, ALauncherKilledMidPassDoesNotBlockTheNext) {
  const fs::path go = tree.Path("go");
  const fs::path second = BuildTwoDiscs(go);

  tests::ChildProcess first({(disc / "extractor").string()}, tree.root());
  ASSERT_TRUE(LogShows("MDAC_TYP.EXE [/Q] start"));
  first.Kill();
  const tests::ProcessResult run =
      tests::RunChild({second.string()}, tree.root(), std::chrono::seconds(20));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(LogShows("B.UZY"));
  std::ofstream(go) << "go";  // lets the orphaned setup program end, before the test does
  EXPECT_TRUE(LogShows("MDAC_TYP.EXE end"));
}

}  // namespace
}  // namespace launcher_tests

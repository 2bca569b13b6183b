// A sandbox for running the launcher end to end: a content folder, discs built from it with
// mkdisc's archive writer, drive E: (a CD-ROM unless told otherwise) over the disc folder, and
// the temporary folder, system folder, registry file and semaphore folder inside the sandbox.
// Programs the launcher starts are small shell scripts that append one line to a log: their
// name, each argument in brackets, and "@" and their current directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/component_list.h"
#include "launcher/disc_signatures.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "tests/child_process.h"
#include "tests/temp_tree.h"
#include "tools/mkdisc/disc_archive.h"

namespace launcher_tests {

namespace fs = std::filesystem;

class DiscSandbox : public testing::Test {
 protected:
  DiscSandbox()
      : content(tree.Path("content")),
        disc(tree.Path("disc")),
        temp(tree.Path("temp")),
        system(tree.Path("system")),
        log(tree.Path("log")) {
    for (const fs::path& folder : {content, disc, temp, system, fs::path(tree.Path("run"))})
      fs::create_directories(folder);
    fs::permissions(temp, fs::perms::owner_all);
    fs::permissions(tree.Path("run"), fs::perms::owner_all);
    SetDriveType("cdrom");
    Set("TMPDIR", temp.string());
    Set("YESARIA_SYSTEM_DIR", system.string());
    Set("YESARIA_REGISTRY", tree.Path("registry.reg"));
    Set("XDG_RUNTIME_DIR", tree.Path("run"));
    Set("REGISTER_SERVER_LOG", log.string());
    Set("DISPLAY", std::nullopt);
    Set("WAYLAND_DISPLAY", std::nullopt);
  }
  ~DiscSandbox() override {
    while (!env_.empty())  // the latest change first, so each puts back what it found
      env_.pop_back();
  }

  // Drive E: over the disc folder, of the given type.
  void SetDriveType(const std::string& type) {
    Set("YESARIA_DRIVES", "C=/;E=" + disc.string() + ":" + type);
  }

  void Set(const char* name, const std::optional<std::string>& value) {
    env_.push_back(std::make_unique<tests::ScopedEnv>(name, value));
  }

  // A content file with `text`, `mode` and, when given, the last-write time.
  void Content(const std::string& name, const std::string& text, int mode = 0644,
               std::optional<std::time_t> modified = std::nullopt) const {
    std::ofstream(content / name, std::ios::binary) << text;
    fs::permissions(content / name, static_cast<fs::perms>(mode));
    if (modified) SetModified(content / name, *modified);
  }

  // The lines of clist.dat, each ended by CR LF.
  void List(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines)
      text += line + "\r\n";
    Content("clist.dat", text);
  }

  // A program that logs how it was started. With `waits_for`, it logs "NAME start ...", waits
  // until that file exists and then logs "NAME end" (if its log is still there); otherwise a setup
  // program (`pause`) logs its start, pauses a moment and logs its end, so that a program not
  // waited for would show.
  void Program(const std::string& name, bool pause = false,
               const std::optional<fs::path>& waits_for = std::nullopt) const {
    std::string script =
        "#!/bin/sh\nline='" + name + "'\n" + "for a in \"$@\"; do line=\"$line [$a]\"; done\n";
    const bool logs_end = pause || waits_for;
    script += "printf '%s\\n' \"$line" + std::string(logs_end ? " start" : "") + " @$(pwd)\" >> '" +
              log.string() + "'\n";
    // It also stops waiting when the folder of that file goes (the test has ended) or after
    // about a minute, so that an orphaned program never outlives its test by long.
    if (waits_for) {
      const std::string file = waits_for->string(), folder = waits_for->parent_path().string();
      script += "n=0\nwhile [ ! -e '" + file + "' ] && [ -d '" + folder +
                "' ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n";
    } else if (pause)
      script += "sleep 0.1\n";
    if (logs_end)
      script += "if [ -d '" + log.parent_path().string() + "' ]; then echo '" + name +
                " end' >> '" + log.string() + "'; fi\n";
    Content(name, script, 0755);
  }

  // Writes the disc: the launcher, then the archive of the content folder (unchecked, so a
  // disc may hold what mkdisc would refuse). The disc's file is executable.
  fs::path BuildDisc(const std::string& name = "extractor",
                     const std::optional<fs::path>& folder = std::nullopt) const {
    const fs::path out_folder = folder.value_or(disc);
    fs::create_directories(out_folder);
    std::vector<tools::ContentFile> files;
    for (const auto& entry : fs::directory_iterator(content))
      files.push_back(
          {entry.path().filename().string(), entry.path(), tools::StampOf(entry.path())});
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const fs::path out = out_folder / name;
    fs::copy_file(Launcher(), out, fs::copy_options::overwrite_existing);
    std::FILE* file = std::fopen(out.c_str(), "r+b");
    std::fseek(file, 0, SEEK_END);
    tools::WriteDiscArchive(
        file, files,
        {launcher::kDiscCentralHeaderSignature, launcher::kDiscLocalHeaderSignature,
         launcher::kDiscEndRecordSignature});
    std::fclose(file);
    fs::permissions(out, static_cast<fs::perms>(0755));
    return out;
  }

  static fs::path Launcher() {
    const char* bin = std::getenv("YESARIA_BIN");
    return fs::path(bin ? bin : "") / "extractor";
  }

  // Runs a disc's launcher to its end (at most 60 seconds).
  tests::ProcessResult Launch(const std::vector<std::string>& arguments = {},
                              const std::optional<fs::path>& launcher = std::nullopt) const {
    std::vector<std::string> argv = {launcher.value_or(disc / "extractor").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tests::RunChild(argv, tree.root());
  }

  std::vector<std::string> LogLines() const {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Waits until the log holds a line that starts with `start`.
  bool LogShows(const std::string& start) const {
    return tests::Eventually([&] {
      for (const std::string& line : LogLines())
        if (line.starts_with(start)) return true;
      return false;
    });
  }

  // The names in a folder, sorted.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void SetModified(const fs::path& path, std::time_t modified) {
    const utimbuf times{modified, modified};
    utime(path.c_str(), &times);
  }

  static std::time_t Modified(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  }

  static bool Hidden(const fs::path& path) {
    std::optional<std::string> dos = platform::DosPath(path.string());
    return dos && (platform::GetFileAttributesA(*dos) & platform::FILE_ATTRIBUTE_HIDDEN) != 0;
  }

  // The permission bits of the `other` class, where the ACL keeps Everyone's entry.
  static int OtherBits(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07) : -1;
  }

  tests::TempTree tree;
  fs::path content, disc, temp, system, log;

 private:
  std::vector<std::unique_ptr<tests::ScopedEnv>> env_;
};

}  // namespace launcher_tests

/*
 * Gathers and vets the files that go onto a disc. ReadContent lists the flat content folder,
 * refuses symbolic links and examines each remaining entry, which must be a regular file under 4
 * GiB with a Windows-valid name. It then sorts the files by name and rejects names that differ
 * only in case. It also requires a clist.dat whose every line names a content file and at least
 * one ".UZY" file, and warns about files that list does not name. ReadDataFolder walks the data
 * folder recursively and keeps folders and regular files under their relative names. Each function
 * throws DiscError at the first problem, except that links and other odd entries are refused all
 * together.
 */
#include "tools/mkdisc/disc_content.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "launcher/component_list.h"

namespace tools {
namespace {

// Sizes of 2^32 and above are refused, so 4294967295 bytes is the largest file accepted.
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

// Only ASCII letters change; bytes of 0x80 and above pass unchanged. The result serves as the key
// for case-insensitive comparisons.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Characters that a Windows file name cannot hold.
bool WindowsName(const std::string& name) {
  // The control-character test comes first, which matters because strchr would find a zero byte at
  // the string's terminator. Bytes of 0x80 and above are allowed.
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  return true;
}

// Joins the names of a refusal: "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// Symbolic links are refused by name, all of them at once: they may point at any file of the
// machine that makes the disc.
void RefuseLinks(const std::vector<std::string>& links, const std::string& folder) {
  if (!links.empty())
    throw DiscError(folder + " holds symbolic links, which mkdisc does not follow: " +
                    Listed(links) + "; copy the files themselves into it");
}

ContentFile Examine(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const FileStamp stamp = StampOf(path);
  // The content folder must be flat, so a subfolder is refused rather than entered.
  if (S_ISDIR(stamp.mode))
    throw DiscError("the content folder holds a folder, " + name +
                    ": the launcher extracts every entry into one folder");
  if (!S_ISREG(stamp.mode)) throw DiscError(name + " in the content folder is not a file");
  if (!WindowsName(name))
    throw DiscError("the name " + name + " holds a character Windows file names cannot hold");
  if (stamp.size >= k4GiB)
    throw DiscError(name + " is 4 GiB or larger: the disc's archive holds smaller files only");
  return {name, path, stamp};
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A read that stops at the end of the file is accepted; only other failures throw.
  if (!in && !in.eof()) throw DiscError("cannot read " + path.string());
  return text.str();
}

// Every line of clist.dat must name a file of the content. Gives the upper-cased names it
// lists.
std::set<std::string> CheckComponentList(const std::string& text,
                                         const std::map<std::string, std::string>& names) {
  const std::vector<std::string> lines = launcher::SplitLines(text);
  std::set<std::string> listed;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line numbers in messages count from 1.
    const std::string where = "clist.dat line " + std::to_string(i + 1) + " \"" + lines[i] + "\"";
    if (std::optional<std::string> problem = launcher::ComponentNameProblem(lines[i]))
      throw DiscError(where + " " + *problem + ": each line names one file of the content folder");
    // Matched after upper-casing, so a line "readme.txt" names a file called README.TXT.
    if (!names.contains(Upper(lines[i])))
      throw DiscError(where + " names no file of the content folder");
    listed.insert(Upper(lines[i]));
  }
  return listed;
}

}  // namespace

std::vector<ContentFile> ReadContent(const std::filesystem::path& folder,
                                     std::vector<std::string>& warnings) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw DiscError("the content folder " + folder.string() + " does not exist");

  std::vector<std::string> links;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Links are only collected here, never examined, so that one refusal can name all of them.
    if (entry.is_symlink())
      links.push_back(entry.path().filename().string());
    else
      paths.push_back(entry.path());
  }
  std::sort(links.begin(), links.end());
  RefuseLinks(links, "the content folder");
  std::vector<ContentFile> files;
  for (const std::filesystem::path& path : paths)
    files.push_back(Examine(path));
  // Sorting makes the file order independent of the order in which the directory lists its
  // entries.
  std::sort(files.begin(), files.end(),
            [](const ContentFile& a, const ContentFile& b) { return a.name < b.name; });
  std::map<std::string, std::string> names;  // upper-cased name -> name
  for (const ContentFile& file : files) {
    // The emplace fails on a repeated upper-cased key; for example, Readme.txt and README.TXT
    // clash.
    auto [it, added] = names.emplace(Upper(file.name), file.name);
    if (!added)
      throw DiscError(it->second + " and " + file.name +
                      " differ only in case: the working folder would hold only one of them");
  }

  // Found whatever the case of clist.dat, and list->second gives the real name used to read it.
  auto list = names.find("CLIST.DAT");
  if (list == names.end())
    throw DiscError("the content folder holds no clist.dat, the list of components to install");
  const std::set<std::string> listed = CheckComponentList(ReadText(folder / list->second), names);
  // The search runs on upper-cased names, so "viewer.uzy" counts, wherever ".UZY" falls in the
  // name.
  if (std::none_of(names.begin(), names.end(),
                   [](const auto& name) { return name.first.find(".UZY") != std::string::npos; }))
    throw DiscError("the content folder holds no viewer (a file with \".UZY\" in its name)");
  // clist.dat itself is never reported as unlisted.
  for (const auto& [upper, name] : names) {
    if (upper != "CLIST.DAT" && !listed.contains(upper))
      warnings.push_back(name +
                         " in the content folder is not named in clist.dat: the launcher "
                         "extracts it but installs nothing from it");
  }
  return files;
}

std::vector<ContentFile> ReadDataFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw DiscError("the data folder " + folder.string() + " does not exist");
  std::vector<ContentFile> entries;
  std::vector<std::string> links, others;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // A generic relative name, for example "yesaria/a.jpg"; folders are kept as entries too.
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    const FileStamp stamp = StampOf(entry.path());
    // Links are recognised by the mode in the stamp rather than followed.
    if (S_ISLNK(stamp.mode))
      links.push_back(name);
    else if (S_ISDIR(stamp.mode) || S_ISREG(stamp.mode))
      entries.push_back({name, entry.path(), stamp});
    else
      others.push_back(name);
  }
  std::sort(links.begin(), links.end());
  std::sort(others.begin(), others.end());
  RefuseLinks(links, "the data folder");
  // Everything else, such as devices or sockets, is listed in a single refusal.
  if (!others.empty())
    throw DiscError("the data folder holds what is neither a folder nor a regular file: " +
                    Listed(others));
  std::sort(entries.begin(), entries.end(),
            [](const ContentFile& a, const ContentFile& b) { return a.name < b.name; });
  return entries;
}

}  // namespace tools

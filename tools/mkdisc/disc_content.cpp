#include "tools/mkdisc/disc_content.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "launcher/component_list.h"

namespace tools {
namespace {

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Characters that a Windows file name cannot hold.
bool WindowsName(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  return true;
}

ContentFile Examine(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  struct stat st;
  if (stat(entry.path().c_str(), &st) != 0)
    throw DiscError("cannot read " + entry.path().string() + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw DiscError("the content folder holds a folder, " + name +
                    ": the launcher extracts every entry into one folder");
  if (!S_ISREG(st.st_mode)) throw DiscError(name + " in the content folder is not a file");
  if (!WindowsName(name))
    throw DiscError("the name " + name + " holds a character Windows file names cannot hold");
  if (static_cast<std::uint64_t>(st.st_size) >= k4GiB)
    throw DiscError(name + " is 4 GiB or larger: the disc's archive holds smaller files only");
  return {name, entry.path(), static_cast<std::uint64_t>(st.st_size),
          static_cast<std::uint32_t>(st.st_mode), st.st_mtime};
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) throw DiscError("cannot read " + path.string());
  return text.str();
}

// Every line of clist.dat must name a file of the content.
void CheckComponentList(const std::string& text, const std::map<std::string, std::string>& names) {
  const std::vector<std::string> lines = launcher::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "clist.dat line " + std::to_string(i + 1) + " \"" + lines[i] + "\"";
    if (std::optional<std::string> problem = launcher::ComponentNameProblem(lines[i]))
      throw DiscError(where + " " + *problem + ": each line names one file of the content folder");
    if (!names.contains(Upper(lines[i])))
      throw DiscError(where + " names no file of the content folder");
  }
}

}  // namespace

std::vector<ContentFile> ReadContent(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw DiscError("the content folder " + folder.string() + " does not exist");

  std::vector<ContentFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(Examine(entry));
  std::sort(files.begin(), files.end(),
            [](const ContentFile& a, const ContentFile& b) { return a.name < b.name; });
  std::map<std::string, std::string> names;  // upper-cased name -> name
  for (const ContentFile& file : files) {
    auto [it, added] = names.emplace(Upper(file.name), file.name);
    if (!added)
      throw DiscError(it->second + " and " + file.name +
                      " differ only in case: the working folder would hold only one of them");
  }

  auto list = names.find("CLIST.DAT");
  if (list == names.end())
    throw DiscError("the content folder holds no clist.dat, the list of components to install");
  CheckComponentList(ReadText(folder / list->second), names);
  if (std::none_of(names.begin(), names.end(),
                   [](const auto& name) { return name.first.find(".UZY") != std::string::npos; }))
    throw DiscError("the content folder holds no viewer (a file with \".UZY\" in its name)");
  return files;
}

}  // namespace tools

// The list file "clist.dat" that the disc's archive carries: one component file name a line,
// each joined to the working folder and to the system folder. Both the launcher, which reads
// it, and mkdisc, which checks it before it builds a disc, take it apart here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The lines of a text as the class library's string list reads it: a line ends at CR, LF or
// CR LF; a last line without an end counts, an end at the very end adds no empty line. Lines
// are kept as they are (no trimming).
std::vector<std::string> SplitLines(std::string_view text);

// Why `line` cannot name a file inside a folder: "is empty", "has a folder part" (a "\", "/"
// or ":"), "names the folder itself" ("."), "names the folder's parent" (".."), "holds a control
// character" (a byte below 32, or 127: a NUL would cut the name short, the others hide in
// messages). Nothing for a plain file name, dots inside it included ("A..B.DLL").
std::optional<std::string> ComponentNameProblem(std::string_view line);

// The line as a message shows it: each control character written as \xNN.
std::string EscapeControls(std::string_view line);

}  // namespace launcher

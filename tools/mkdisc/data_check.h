// The viewer's data folder checked before a disc is made, read through the viewer's own code
// as the viewer will read it from the disc: the catalogue database and the record sources the
// screens run on it, the photographs and their pieces, the title pictures and the documents.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct DataReport {
  std::vector<std::string> errors;    // what the viewer cannot show: no disc is made
  std::vector<std::string> warnings;  // what it shows, but probably not as meant
};

// Errors: Moldbase.mdb missing, unreadable, or without the tables and columns the screens'
// record sources use; a photograph of yesaria/ or a title picture (sello.jpg, sello3.jpg) that
// is missing or is no JPEG whose header the viewer reads; a document of Creditos/ that is
// missing or is no RTF document. Warnings: pieces without photographs, photographs of no
// piece, and photographs that show on the page of a piece whose number begins another's
// (012 shows those of 0120).
DataReport CheckDataFolder(const std::filesystem::path& folder);

}  // namespace tools

// The RTF parser: turns RTF bytes into the document model (paragraphs, tables, pictures), which
// the writer then puts into a QTextDocument.
#pragma once

#include <string_view>
#include <vector>

#include "viewer/shell/richtext/document_model.h"

namespace viewer::richtext {

struct ParsedDocument {
  std::vector<Block> blocks;
  int defaultTabTwips = 720;  // \deftab
};

// Reads `rtf`, which starts with "{\rtf". Never fails: damaged input gives what could be read.
ParsedDocument ParseRtf(std::string_view rtf);

}  // namespace viewer::richtext

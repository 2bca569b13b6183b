// The catalogue as the workshop keeps it, a CSV file with the header
// grupo,num,Titulo,medidas,precio, checked against what the viewer relies on and turned into
// the tables of its database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/mkcatalogue/jet4_writer.h"

namespace tools {

struct CatalogueProblem {
  int line;
  std::string message;
};

struct Catalogue {
  // The tables "catalogo" and "Pedido" (the order lines, empty), ready for the writer; only
  // meaningful when there are no problems.
  std::vector<jet4::Table> tables;
  // Every problem found, in the order of the lines.
  std::vector<CatalogueProblem> problems;
};

// Reads and checks a catalogue. An empty field is null; blank lines are skipped. The checks:
// the header; five fields per record; UTF-8; `grupo` of 2 characters; `num` of 3 or 4
// characters without blanks at its ends, path separators or wildcards, "000" only on a
// group's heading and sorting after it; `Titulo` present; no key (`grupo` and `num`, compared
// without regard to case) twice; every piece's group has its heading; `precio` a number with
// at most 4 decimals that a double holds exactly; texts within their column sizes.
Catalogue ReadCatalogue(std::string_view csv);

}  // namespace tools

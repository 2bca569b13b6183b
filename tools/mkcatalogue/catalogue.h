// The catalogue as the workshop keeps it, a CSV file with the header
// grupo,num,Titulo,medidas,precio, checked against what the viewer relies on and turned into
// the tables of its database.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mkcatalogue/jet4_writer.h"

namespace tools {

struct CatalogueProblem {
  int line;
  std::string message;
};

// The tables of the catalogue's database, without rows: "catalogo" and "Pedido" (the order
// lines, always empty).
std::vector<jet4::Table> CatalogueTables();

// Reads and checks a catalogue from `in`, one record at a time, so that its size does not
// matter: each row that passes its checks goes to `row` (the cells of catalogo), and each
// problem to `problem`, those of single lines as the lines are read, then the keys used twice
// and the groups without a heading, in the order of their lines. Rows are useful only when
// there is no problem at all. Gives the number of rows read.
//
// An empty field is null; blank lines are skipped. The checks: the header, whose separator
// (',', ';' or tab) the whole file uses; five fields per record; UTF-8 (a file in another
// encoding is reported once, naming the encoding to choose); no control characters (line
// breaks only in Titulo and medidas); `grupo` of 2 characters; `num` of 3 or 4 characters
// without blanks at its ends, path separators or wildcards, "000" only on a group's heading
// and sorting after it; `Titulo` present; no key (`grupo` and `num`, compared without regard
// to case) twice; every piece's group has its heading; `precio` a number that is not negative,
// with at most 4 decimals after a point (or a comma, when the separator is not a comma) and
// that a double holds exactly; texts within their column sizes, counted in UTF-16 code units
// as Jet counts them.
std::size_t ReadCatalogue(std::istream& in,
                          const std::function<void(const std::vector<jet4::Cell>&)>& row,
                          const std::function<void(const CatalogueProblem&)>& problem);

struct Catalogue {
  // CatalogueTables() with the rows of catalogo; only meaningful when there are no problems.
  std::vector<jet4::Table> tables;
  std::vector<CatalogueProblem> problems;
};

// The whole of a small catalogue held in memory.
Catalogue ReadCatalogue(std::string_view csv);

}  // namespace tools

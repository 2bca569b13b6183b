#include "tools/mkcatalogue/jet4_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "tools/mkcatalogue/utf16.h"

namespace tools::jet4 {

namespace {

// A Jet4 file is a run of 4096-byte pages, little-endian throughout. Page 0 is the header;
// page 2 holds the definition of the system catalog, which lists every table by the page of
// its definition. A table's rows live on data pages, which the table finds through its page
// usage map, a row on some data page that the definition points at.
constexpr std::size_t kPageSize = 4096;
constexpr std::uint32_t kCatalogPage = 2;
constexpr std::uint32_t kMapPage = 1;  // the page whose rows are the tables' usage maps

void Put(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void Append(std::string& bytes, std::uint64_t value, int size) {
  bytes.resize(bytes.size() + size);
  Put(bytes, bytes.size() - size, value, size);
}

std::string NewPage(char type) {
  std::string page(kPageSize, '\0');
  page[0] = type;
  page[1] = 1;
  return page;
}

std::string Utf16Bytes(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units)
    Append(bytes, unit, 2);
  return bytes;
}

bool IsFixed(ColumnType type) {
  return type != ColumnType::Text && type != ColumnType::Ole;
}

// Bytes a column takes: fixed columns their size, text twice its characters, OLE none.
int StoredLength(const Column& column) {
  switch (column.type) {
    case ColumnType::Integer:
      return 2;
    case ColumnType::Long:
      return 4;
    case ColumnType::Currency:
    case ColumnType::DateTime:
      return 8;
    case ColumnType::Text:
      return 2 * column.length;
    case ColumnType::Ole:
      return 0;
  }
  return 0;
}

// Where each column sits in a row: fixed columns at an offset of the fixed area, variable
// columns by their index among the variable ones.
struct Layout {
  std::vector<int> position;
  int fixed_size = 0;
  int variable_count = 0;
};

Layout LayoutOf(const Table& table) {
  Layout layout;
  for (const Column& column : table.columns) {
    if (IsFixed(column.type)) {
      layout.position.push_back(layout.fixed_size);
      layout.fixed_size += StoredLength(column);
    } else {
      layout.position.push_back(layout.variable_count++);
    }
  }
  return layout;
}

// A row: its column count; the fixed area; the variable columns' data one after the other;
// the offset where that data ends; the variable columns' start offsets, last column first;
// their count; and the null mask, one bit per column, set for a value that is present.
std::string EncodeRow(const Table& table, const Layout& layout, const std::vector<Cell>& cells,
                      std::size_t row_number) {
  auto fail = [&](const Column& column, const std::string& what) {
    throw WriteError("Table '" + table.name + "', row " + std::to_string(row_number + 1) +
                     ", column '" + column.name + "': " + what + ".");
  };
  if (cells.size() != table.columns.size()) {
    throw WriteError("Table '" + table.name + "', row " + std::to_string(row_number + 1) +
                     ": wrong number of values.");
  }
  std::string fixed(layout.fixed_size, '\0');
  std::vector<std::string> variable(layout.variable_count);
  std::string null_mask((table.columns.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Column& column = table.columns[i];
    const Cell& cell = cells[i];
    if (std::holds_alternative<std::monostate>(cell)) continue;
    null_mask[i / 8] = static_cast<char>(null_mask[i / 8] | 1 << (i % 8));
    const auto* integer = std::get_if<std::int64_t>(&cell);
    switch (column.type) {
      case ColumnType::Integer:
      case ColumnType::Long: {
        std::int64_t limit = column.type == ColumnType::Integer ? 0x7FFF : 0x7FFFFFFF;
        if (!integer || *integer > limit || *integer < -limit - 1) fail(column, "not a number");
        Put(fixed, layout.position[i], static_cast<std::uint64_t>(*integer), StoredLength(column));
        break;
      }
      case ColumnType::Currency:
        if (!integer) fail(column, "not an amount");
        Put(fixed, layout.position[i], static_cast<std::uint64_t>(*integer), 8);
        break;
      case ColumnType::DateTime: {
        const auto* days = std::get_if<double>(&cell);
        if (!days) fail(column, "not a date");
        std::uint64_t bits;
        std::memcpy(&bits, days, sizeof bits);
        Put(fixed, layout.position[i], bits, 8);
        break;
      }
      case ColumnType::Text: {
        const auto* text = std::get_if<std::string>(&cell);
        if (!text) fail(column, "not a text");
        std::optional<std::u16string> units = Utf8ToUtf16(*text);
        if (!units) fail(column, "not UTF-8");
        if (units->size() > static_cast<std::size_t>(column.length)) {
          fail(column, "longer than " + std::to_string(column.length) + " characters");
        }
        variable[layout.position[i]] = Utf16Bytes(*units);
        break;
      }
      case ColumnType::Ole:
        fail(column, "OLE values are not written");
    }
  }

  std::string row;
  Append(row, table.columns.size(), 2);
  row += fixed;
  std::vector<std::size_t> starts;
  for (const std::string& data : variable) {
    starts.push_back(row.size());
    row += data;
  }
  if (layout.variable_count > 0) {
    Append(row, row.size(), 2);
    for (auto start = starts.rbegin(); start != starts.rend(); ++start)
      Append(row, *start, 2);
    Append(row, layout.variable_count, 2);
  }
  return row + null_mask;
}

// A data page: a 14-byte header (type, free space, owning table definition, row count), then
// one 16-bit offset per row; the rows themselves are stored from the end of the page down.
class DataPage {
 public:
  explicit DataPage(std::uint32_t owner) : bytes_(NewPage(1)) { Put(bytes_, 4, owner, 4); }

  // Row numbers are one byte in the pointers that name a row, so a page holds at most 255.
  bool Fits(std::size_t row_size) const {
    return count_ < 255 && kHeaderSize + 2 * (count_ + 1) + row_size <= end_;
  }

  // The number the row gets on this page.
  int Add(const std::string& row) {
    end_ -= row.size();
    std::memcpy(bytes_.data() + end_, row.data(), row.size());
    Put(bytes_, kHeaderSize + 2 * count_, end_, 2);
    ++count_;
    Put(bytes_, 12, count_, 2);
    Put(bytes_, 2, end_ - (kHeaderSize + 2 * count_), 2);
    return count_ - 1;
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  static constexpr std::size_t kHeaderSize = 14;
  std::string bytes_;
  std::size_t end_ = kPageSize;
  int count_ = 0;
};

// A page usage map: one bit per page, lowest bit first. Type 0 carries a 64-byte bitmap of the
// 512 pages from a start page in the row itself; type 1 holds up to 17 pointers to bitmap
// pages (type 5), the k-th of which maps the 32736 pages from k * 32736.
constexpr std::size_t kInlineBitmapBytes = 64;
constexpr std::uint32_t kPagesPerBitmapPage = (kPageSize - 4) * 8;
constexpr std::uint32_t kBitmapPagePointers = 17;

void SetBit(std::string& bytes, std::size_t offset, std::uint32_t bit) {
  bytes[offset + bit / 8] = static_cast<char>(bytes[offset + bit / 8] | 1 << (bit % 8));
}

// The map of pages [first, first + count). Bitmap pages it needs are appended to
// `bitmap_pages`, numbered from `next_page` on.
std::string UsageMap(std::uint32_t first, std::uint32_t count,
                     std::vector<std::string>& bitmap_pages, std::uint32_t& next_page) {
  std::string map;
  if (count <= kInlineBitmapBytes * 8) {
    Append(map, 0, 1);
    Append(map, first, 4);
    map.append(kInlineBitmapBytes, '\0');
    for (std::uint32_t i = 0; i < count; ++i)
      SetBit(map, 5, i);
    return map;
  }
  Append(map, 1, 1);
  map.append(4 * kBitmapPagePointers, '\0');
  for (std::uint32_t page = first; page < first + count; ++page) {
    std::uint32_t index = page / kPagesPerBitmapPage;
    if (index >= kBitmapPagePointers) throw WriteError("The database is too large.");
    std::size_t pointer_offset = 1 + 4 * index;
    if (map.compare(pointer_offset, 4, std::string(4, '\0')) == 0) {
      bitmap_pages.push_back(NewPage(5));
      Put(map, pointer_offset, next_page++, 4);
    }
    // Bitmap pages are made in order of their index, so the latest one maps this page.
    SetBit(bitmap_pages.back(), 4, page % kPagesPerBitmapPage);
  }
  return map;
}

// A map that names no page: the free-space map of a table whose pages are all full.
std::string EmptyMap(std::uint32_t first) {
  std::string map;
  Append(map, 0, 1);
  Append(map, first, 4);
  map.append(kInlineBitmapBytes, '\0');
  return map;
}

// The definition page: counts, pointers to the usage maps, one 25-byte entry per column, the
// column names (16-bit byte length, then UTF-16), and an empty list of variable-column maps.
std::string TableDefinition(const Table& table, std::uint32_t row_count, bool system,
                            std::uint32_t usage_map, std::uint32_t free_map) {
  Layout layout = LayoutOf(table);
  std::string page = NewPage(2);
  Put(page, 16, row_count, 4);
  page[40] = system ? 0x53 : 0x4E;
  Put(page, 41, table.columns.size(), 2);
  Put(page, 43, layout.variable_count, 2);
  Put(page, 45, table.columns.size(), 2);
  Put(page, 55, usage_map, 4);
  Put(page, 59, free_map, 4);
  std::string entries;
  std::string names;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& column = table.columns[i];
    std::string entry(25, '\0');
    entry[0] = static_cast<char>(column.type);
    Put(entry, 5, i, 2);
    Put(entry, 7, IsFixed(column.type) ? 0 : layout.position[i], 2);
    Put(entry, 9, i, 2);
    if (column.type == ColumnType::Text) Put(entry, 11, 0x0409, 2);  // sort order: General
    entry[15] = IsFixed(column.type) ? 0x03 : 0x02;                  // fixed; may be null
    Put(entry, 21, IsFixed(column.type) ? layout.position[i] : 0, 2);
    Put(entry, 23, StoredLength(column), 2);
    entries += entry;
    std::optional<std::u16string> name = Utf8ToUtf16(column.name);
    if (!name) throw WriteError("Column name '" + column.name + "' is not UTF-8.");
    Append(names, name->size() * 2, 2);
    names += Utf16Bytes(*name);
  }
  std::string definition = entries + names + "\xFF\xFF";
  std::size_t end = 63 + definition.size();
  if (end > kPageSize) throw WriteError("Table '" + table.name + "' has too many columns.");
  page.replace(63, definition.size(), definition);
  Put(page, 2, kPageSize - end, 2);
  Put(page, 8, end - 8, 4);
  return page;
}

// RC4, with which the header masks 128 of its bytes under a fixed key.
void Rc4(std::string& bytes, std::size_t offset, std::size_t size,
         const std::array<std::uint8_t, 4>& key) {
  std::array<std::uint8_t, 256> state;
  for (int i = 0; i < 256; ++i)
    state[i] = static_cast<std::uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % key.size()]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    bytes[offset + n] = static_cast<char>(bytes[offset + n] ^ state[(state[i] + state[j]) & 0xFF]);
  }
}

std::string HeaderPage(double created) {
  std::string page(kPageSize, '\0');
  page[1] = 1;
  std::memcpy(page.data() + 4, "Standard Jet DB", 15);
  Put(page, 0x14, 1, 4);     // Jet4
  Put(page, 0x3C, 1252, 2);  // code page
  Put(page, 0x3E, 0, 4);     // database key 0: pages are not encrypted
  // An empty password is stored as the mask it is combined with: the whole days of the
  // creation date, repeated.
  auto mask = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(created)));
  for (int i = 0; i < 10; ++i)
    Put(page, 0x42 + 4 * i, mask, 4);
  Put(page, 0x6E, 0x0409, 4);  // sort order: General
  std::uint64_t date_bits;
  std::memcpy(&date_bits, &created, sizeof date_bits);
  Put(page, 0x72, date_bits, 8);
  Rc4(page, 0x18, 128, {0xC7, 0xDA, 0x39, 0x6B});
  return page;
}

// The system catalog: a row for itself and one for each user table.
Table SystemCatalog(const std::vector<Table>& tables, double created) {
  Table catalog{"MSysObjects",
                {{"Id", ColumnType::Long},
                 {"ParentId", ColumnType::Long},
                 {"Name", ColumnType::Text, 128},
                 {"Type", ColumnType::Integer},
                 {"DateCreate", ColumnType::DateTime},
                 {"DateUpdate", ColumnType::DateTime},
                 {"Flags", ColumnType::Long},
                 {"LvProp", ColumnType::Ole}},
                {}};
  constexpr std::int64_t kTableType = 1;
  constexpr auto kSystemFlags = static_cast<std::int32_t>(0x80000002u);
  auto add = [&](std::uint32_t page, const std::string& name, std::int64_t flags) {
    catalog.rows.push_back(
        {std::int64_t{page}, Cell{}, name, kTableType, created, created, flags, Cell{}});
  };
  add(kCatalogPage, catalog.name, kSystemFlags);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    add(kCatalogPage + 1 + static_cast<std::uint32_t>(i), tables[i].name, 0);
  }
  return catalog;
}

}  // namespace

struct DatabaseWriter::State {
  Table shape;  // the name and columns; the rows go to the pages
  Layout layout;
  std::uint32_t first_page = 0;
  std::uint32_t pages = 0;
  std::uint32_t rows = 0;
  std::optional<DataPage> page;  // the page being filled
};

DatabaseWriter::DatabaseWriter(PageSink& sink, const std::vector<Table>& tables, double created)
    : sink_(sink), created_(created) {
  // Pages: the header, the usage maps, the definitions (the catalog's first, on page 2), the
  // data pages table by table, then any bitmap pages the maps need.
  std::vector<const Table*> all;
  Table catalog = SystemCatalog(tables, created);
  all.push_back(&catalog);
  for (const Table& table : tables)
    all.push_back(&table);
  next_page_ = kCatalogPage + static_cast<std::uint32_t>(all.size());
  for (const Table* table : all) {
    State& state = tables_.emplace_back();
    state.shape = {table->name, table->columns, {}};
    state.layout = LayoutOf(*table);
  }
  tables_[0].first_page = next_page_;
  for (std::size_t t = 0; t < all.size(); ++t) {
    for (const std::vector<Cell>& row : all[t]->rows)
      AddRowTo(t, row);
  }
}

DatabaseWriter::~DatabaseWriter() = default;

void DatabaseWriter::FlushPage() {
  State& table = tables_[current_];
  if (!table.page) return;
  constexpr std::uint32_t kLargestFile = std::uint32_t{1} << 31;
  if (next_page_ >= kLargestFile / kPageSize) {
    throw WriteError("The database would pass 2 GB, the most an Access file holds.");
  }
  sink_.Put(next_page_++, table.page->Bytes());
  ++table.pages;
  table.page.reset();
}

void DatabaseWriter::AddRow(std::size_t table, const std::vector<Cell>& cells) {
  AddRowTo(table + 1, cells);  // the system catalog comes first
}

void DatabaseWriter::AddRowTo(std::size_t index, const std::vector<Cell>& cells) {
  if (index < current_ || index >= tables_.size()) {
    throw WriteError("Rows must be added table by table.");
  }
  if (index != current_) {
    FlushPage();
    for (std::size_t t = current_ + 1; t <= index; ++t)
      tables_[t].first_page = next_page_;
    current_ = index;
  }
  State& state = tables_[index];
  std::string row = EncodeRow(state.shape, state.layout, cells, state.rows);
  if (state.page && !state.page->Fits(row.size())) FlushPage();
  if (!state.page) state.page.emplace(kCatalogPage + static_cast<std::uint32_t>(index));
  if (!state.page->Fits(row.size())) {
    throw WriteError("Table '" + state.shape.name + "', row " + std::to_string(state.rows + 1) +
                     ": too long for a page.");
  }
  state.page->Add(row);
  ++state.rows;
}

void DatabaseWriter::Finish() {
  FlushPage();
  for (std::size_t t = current_ + 1; t < tables_.size(); ++t)
    tables_[t].first_page = next_page_;
  current_ = tables_.size() - 1;

  DataPage maps(0);
  auto add_map = [&maps](const std::string& map) -> std::uint32_t {
    if (!maps.Fits(map.size())) throw WriteError("Too many tables.");
    return maps.Add(map);
  };
  std::vector<std::string> bitmap_pages;
  const std::uint32_t first_bitmap_page = next_page_;
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const State& table = tables_[t];
    std::uint32_t usage_row =
        add_map(UsageMap(table.first_page, table.pages, bitmap_pages, next_page_));
    std::uint32_t free_row = add_map(EmptyMap(table.first_page));
    sink_.Put(kCatalogPage + static_cast<std::uint32_t>(t),
              TableDefinition(table.shape, table.rows, t == 0, kMapPage << 8 | usage_row,
                              kMapPage << 8 | free_row));
  }
  for (std::size_t i = 0; i < bitmap_pages.size(); ++i)
    sink_.Put(first_bitmap_page + static_cast<std::uint32_t>(i), bitmap_pages[i]);
  sink_.Put(0, HeaderPage(created_));
  sink_.Put(kMapPage, maps.Bytes());
}

std::string WriteDatabase(const std::vector<Table>& tables, double created) {
  class StringSink : public PageSink {
   public:
    void Put(std::uint32_t number, const std::string& page) override {
      const std::size_t offset = std::size_t{number} * kPageSize;
      if (bytes.size() < offset + kPageSize) bytes.resize(offset + kPageSize);
      bytes.replace(offset, kPageSize, page);
    }
    std::string bytes;
  } sink;
  DatabaseWriter writer(sink, tables, created);
  writer.Finish();
  return std::move(sink.bytes);
}

}  // namespace tools::jet4

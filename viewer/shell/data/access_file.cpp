#include "viewer/shell/data/access_file.h"

// libmdb's header uses glib types without including glib itself.
#include <glib.h>
#include <mdbtools.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/utf8.h"

namespace viewer {

namespace {

// The low bits of a row's start on its page; the high bits are flags.
constexpr int kOffsetMask = 0x1fff;
constexpr int kDeletedRow = 0x4000;

// Little-endian integers of the row bytes.
std::uint64_t ReadLittleEndian(const unsigned char* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | bytes[i];
  return value;
}

double ReadDouble(const unsigned char* bytes) {
  std::uint64_t bits = ReadLittleEndian(bytes, 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A single is handed on as the double of its shortest decimal form (0.15f becomes 0.15, not
// 0.150000006), which is the number the file's own tools show for it.
double ReadSingle(const unsigned char* bytes) {
  std::uint32_t bits = static_cast<std::uint32_t>(ReadLittleEndian(bytes, 4));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  if (!std::isfinite(value)) return value;
  std::array<char, 32> text;
  auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double widened = 0;
  std::from_chars(text.data(), written.ptr, widened);
  return widened;
}

// Currency is a 64-bit integer count of ten-thousandths.
double ReadCurrency(const unsigned char* bytes) {
  auto units = static_cast<std::int64_t>(ReadLittleEndian(bytes, 8));
  return static_cast<double>(units) / 10000.0;
}

// A date is a count of days from 30 December 1899; its fraction is the time of day, taken
// without its sign (-1.25 is 29 December 1899, 06:00).
std::string DateTimeText(double value) {
  if (!std::isfinite(value) || std::abs(value) > 3e6) return {};
  double whole = std::trunc(value);
  auto seconds = static_cast<long>(std::llround(std::abs(value - whole) * 86400.0));
  auto day = static_cast<long>(whole);
  if (seconds == 86400) {
    seconds = 0;
    ++day;
  }
  using namespace std::chrono;
  constexpr long kDaysFrom1899To1970 = 25569;
  year_month_day date{sys_days{days{day - kDaysFrom1899To1970}}};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// Jet4 and later keep text as UTF-16LE, or "compressed": after the mark FF FE, single bytes
// stand for the characters U+0001 to U+00FF, and a zero byte switches between that and
// plain two-byte units. Pairs of surrogates make one character; a lone one becomes U+FFFD.
std::string Utf16Text(const unsigned char* bytes, std::size_t size) {
  std::u16string units;
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bool compressed = true;
    for (std::size_t i = 2; i < size;) {
      if (bytes[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units += static_cast<char16_t>(bytes[i++]);
      } else if (i + 1 < size) {
        units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    }
  }
  return platform::Utf16ToUtf8(units);
}

ColumnKind KindOf(int type) {
  switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
      return ColumnKind::Integer;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
      return ColumnKind::Real;
    case MDB_DATETIME:
      return ColumnKind::DateTime;
    case MDB_BINARY:
    case MDB_OLE:
      return ColumnKind::Binary;
    default:
      return ColumnKind::Text;
  }
}

}  // namespace

struct AccessFile::Handle {
  MdbHandle* mdb = nullptr;
  std::string shown_name;
  unsigned long pages = 0;
  // The catalog entries that libmdb's table definitions point to: the catalog's own first,
  // then the user tables in catalog order.
  std::vector<std::unique_ptr<MdbCatalogEntry>> entries;

  ~Handle() {
    if (mdb) mdb_close(mdb);
  }

  [[noreturn]] void Damaged() const { throw DataError(DamagedFileMessage(shown_name)); }

  int PageSize() const { return static_cast<int>(mdb->fmt->pg_size); }

  std::size_t AddEntry(const std::string& name, unsigned long page) {
    auto entry = std::make_unique<MdbCatalogEntry>();
    entry->mdb = mdb;
    std::snprintf(entry->object_name, sizeof entry->object_name, "%s", name.c_str());
    entry->object_type = MDB_TABLE;
    entry->table_pg = page;
    entries.push_back(std::move(entry));
    return entries.size() - 1;
  }

  // Reads `page` into libmdb's page buffer; the file is damaged when the page lies outside it
  // or cannot be read whole.
  void ReadPage(unsigned long page) const {
    if (page == 0 || page >= pages || mdb_read_pg(mdb, page) != mdb->fmt->pg_size) Damaged();
  }

  // The row that `page_row` (a page number, then a row number in its low byte) points to,
  // read into libmdb's second page buffer; damaged unless the row lies within its page. libmdb
  // follows such pointers to usage maps and long values without looking.
  std::span<const unsigned char> PointedRow(std::uint32_t page_row) const {
    const unsigned long page = page_row >> 8;
    const int row = static_cast<int>(page_row & 0xff);
    if (page == 0 || page >= pages || mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size) {
      Damaged();
    }
    mdb_swap_pgbuf(mdb);
    int start = 0;
    std::size_t size = 0;
    const bool found = RowOnPage(row, start, size);
    mdb_swap_pgbuf(mdb);
    if (!found) Damaged();
    return {mdb->alt_pg_buf + start, size};
  }

  // Finds row `row` of the page in the page buffer: its start (flags removed) and size within
  // the page; false when the page has no such row.
  bool RowOnPage(int row, int& start, std::size_t& size) const {
    const int row_count_offset = mdb->fmt->row_count_offset;
    const int rows = mdb_get_int16(mdb->pg_buf, row_count_offset);
    if (row < 0 || row >= rows || row_count_offset + 2 + 2 * rows > PageSize()) return false;
    int flagged_start = 0;
    if (mdb_find_row(mdb, row, &flagged_start, &size) != 0) return false;
    start = flagged_start & kOffsetMask;
    return start + size <= static_cast<std::size_t>(PageSize());
  }

  // A usage map (which pages a table holds) that libmdb can walk: a bitmap after its first
  // page number, or a list of pages that hold the bitmaps, each of them in the file.
  void CheckUsageMap(std::uint32_t page_row) const {
    const std::span<const unsigned char> map = PointedRow(page_row);
    if (map.empty() || map[0] > 1 || (map[0] == 0 && map.size() < 5)) Damaged();
    if (map[0] == 1) {
      for (std::size_t i = 1; i + 4 <= map.size(); i += 4) {
        if (ReadLittleEndian(map.data() + i, 4) >= pages) Damaged();
      }
    }
  }

  // What libmdb reads of a table definition before it reads the columns: the page itself,
  // the pages it continues on, the counts of columns and indexes, and its usage maps.
  void CheckDefinition(unsigned long page) const {
    constexpr int kMaxIndexes = 256;
    constexpr int kMaxDefinitionPages = 64;
    ReadPage(page);
    if (mdb->pg_buf[0] != 0x02) Damaged();
    const MdbFormatConstants& format = *mdb->fmt;
    const auto count = [&](int offset, int size) {
      return ReadLittleEndian(mdb->pg_buf + offset, size);
    };
    if (count(format.tab_num_cols_offset, 2) > MDB_MAX_COLS ||
        count(format.tab_num_idxs_offset, 4) > kMaxIndexes ||
        count(format.tab_num_ridxs_offset, 4) > kMaxIndexes) {
      Damaged();
    }
    const auto usage_map = static_cast<std::uint32_t>(count(format.tab_usage_map_offset, 4));
    const auto free_map = static_cast<std::uint32_t>(count(format.tab_free_map_offset, 4));
    for (int hops = 0; std::uint32_t next = count(4, 4); ++hops) {
      if (hops == kMaxDefinitionPages) Damaged();
      ReadPage(next);
      if (mdb->pg_buf[0] != 0x02) Damaged();
    }
    CheckUsageMap(usage_map);
    CheckUsageMap(free_map);
  }
};

AccessFile::AccessFile(const std::string& path, const std::string& shown_name)
    : handle_(std::make_unique<Handle>()) {
  handle_->shown_name = shown_name.empty() ? path : shown_name;
  // libmdb only warns on stderr when it cannot open a file; look first so that the message
  // names the actual fault.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw DataError(FileNotFoundMessage(shown_name));
  }
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw DataError(FileNotFoundMessage(shown_name));
  }
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!handle_->mdb) throw DataError(UnrecognizedFormatMessage(shown_name));
  // A file of whole pages, at least the header, a page of its own and the catalog's.
  const int page_size = handle_->PageSize();
  handle_->pages = static_cast<unsigned long>(status.st_size / page_size);
  if (status.st_size % page_size != 0 || handle_->pages < 3) handle_->Damaged();

  // The catalog is a table at page 2 whose rows name every object of the file.
  constexpr unsigned long kCatalogPage = 2;
  AccessTable catalog(*this, handle_->AddEntry("MSysObjects", kCatalogPage));
  const auto column = [&](const char* name) {
    for (std::size_t i = 0; i < catalog.Columns().size(); ++i) {
      if (catalog.Columns()[i].name == name) return i;
    }
    handle_->Damaged();
  };
  const std::size_t id = column("Id");
  const std::size_t name = column("Name");
  const std::size_t type = column("Type");
  const std::size_t flags = column("Flags");
  constexpr std::uint32_t kSystemFlags = 0x80000002;
  std::vector<Variant> row;
  while (catalog.Next(row)) {
    if (!row[id].IsNumber() || !row[name].IsText() || !row[type].IsNumber()) continue;
    const auto object_type = static_cast<std::int64_t>(row[type].Number()) & 0x7f;
    const auto object_flags =
        row[flags].IsNumber()
            ? static_cast<std::uint32_t>(static_cast<std::int64_t>(row[flags].Number()))
            : 0u;
    const std::string& table_name = row[name].Text();
    if (object_type != MDB_TABLE || (object_flags & kSystemFlags) != 0 || table_name.empty() ||
        table_name.size() > MDB_MAX_OBJ_NAME) {
      continue;
    }
    const auto page = static_cast<std::uint32_t>(static_cast<std::int64_t>(row[id].Number()));
    handle_->AddEntry(table_name, page & 0x00ffffff);
    table_names_.push_back(table_name);
  }
}

AccessFile::~AccessFile() = default;

struct AccessTable::Cursor {
  const AccessFile::Handle* file = nullptr;
  MdbHandle* mdb = nullptr;
  MdbTableDef* table = nullptr;
  // The data page being read (0 before the first) and the next of its rows.
  long page = 0;
  int row = 0;
  int rows = 0;
  // The current row: its start (flags removed) and size on the page.
  int row_start = 0;
  int row_size = 0;
  // Receives the chunks of long values (memo, OLE) as libmdb reads them; a chunk never
  // exceeds a page.
  std::vector<char> chunk = std::vector<char>(MDB_BIND_SIZE);
  // One entry per column of the table, filled by libmdb's row cracker.
  std::array<MdbField, MDB_MAX_COLS> fields{};

  ~Cursor() {
    if (table) mdb_free_tabledef(table);
  }

  MdbColumn* Column(unsigned index) const {
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
  }

  [[noreturn]] void Damaged() const { file->Damaged(); }

  // The next data page of the table, walked through its usage map: false after the last. A
  // page the map names that cannot be read is damage, not the end of the table; pages that
  // belong to another table are passed over.
  bool NextPage() {
    for (;;) {
      const gint32 next =
          mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz), page);
      if (next <= 0) return false;  // page 0 is the file's header: the map has no more
      if (next <= page) Damaged();
      page = next;
      file->ReadPage(page);
      const unsigned char* bytes = mdb->pg_buf;
      if (bytes[0] == 0x01 && ReadLittleEndian(bytes + 4, 4) == table->entry->table_pg) {
        rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        row = 0;
        return true;
      }
    }
  }

  // The next row that is not deleted, cracked into `fields`; false after the last.
  bool NextRow() {
    for (;;) {
      while (page == 0 || row >= rows) {
        if (!NextPage()) return false;
      }
      const int flagged_start =
          mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset + 2 + 2 * row);
      std::size_t size = 0;
      if (!file->RowOnPage(row++, row_start, size)) Damaged();
      if (flagged_start & kDeletedRow) continue;
      row_size = static_cast<int>(size);
      CheckRowHeader();
      if (mdb_crack_row(table, row_start, size, fields.data()) < 0) Damaged();
      return true;
    }
  }

  // What libmdb's row cracker reads before it looks at any value: the column count, the null
  // mask at the row's end and, below it, the offsets of the variable-length values.
  void CheckRowHeader() const {
    const unsigned char* bytes = mdb->pg_buf + row_start;
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    const int count_size = jet3 ? 1 : 2;
    if (row_size < count_size) Damaged();
    const int columns = static_cast<int>(ReadLittleEndian(bytes, count_size));
    const int mask_size = (columns + 7) / 8;
    int needed = count_size + mask_size;
    if (needed > row_size) Damaged();
    if (table->num_var_cols == 0) return;
    needed += count_size;
    if (needed > row_size) Damaged();
    const int variable =
        static_cast<int>(ReadLittleEndian(bytes + row_size - mask_size - count_size, count_size));
    // One offset per variable value and the end; short rows also keep a jump table, a byte
    // per 256 bytes of row.
    needed += (variable + 1) * count_size + (jet3 ? row_size / 256 + 1 : 0);
    if (needed > row_size) Damaged();
  }

  // Text in the file's own encoding turned into UTF-8: UTF-16 for Jet4 and ACE, a code page
  // for Jet3 (libmdb's choice, overridable with MDB_JET3_CHARSET).
  std::string DecodeText(const char* bytes, std::size_t size) const {
    if (mdb->f->jet_version != MDB_VER_JET3) {
      return Utf16Text(reinterpret_cast<const unsigned char*>(bytes), size);
    }
    std::string text(size * 3 + 16, '\0');
    int length = mdb_unicode2ascii(mdb, bytes, size, text.data(), text.size());
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

  // Checks the row of a long value's page that libmdb is about to read: it must lie on its
  // page and, for a chain, hold the 4-byte pointer to the next one.
  void CheckLongValueRow(std::uint32_t page_row, bool chained) const {
    if (file->PointedRow(page_row).size() < (chained ? 4u : 0u)) Damaged();
  }

  // The whole of a long value (memo or OLE): inline in the row, on one LVAL page or along a
  // chain of them. Its 12-byte header gives its length and where it lies; the chain may not
  // outgrow that length nor visit more pages than the file holds.
  std::string ReadLongValue(MdbColumn* column, int start, int size) {
    if (size < MDB_MEMO_OVERHEAD) return {};
    std::array<unsigned char, MDB_MEMO_OVERHEAD> header;
    std::memcpy(header.data(), mdb->pg_buf + start, header.size());
    const auto declared = static_cast<std::uint32_t>(ReadLittleEndian(header.data(), 4));
    const std::uint32_t length = declared & 0x3fffffff;
    const auto pointer = static_cast<std::uint32_t>(ReadLittleEndian(header.data() + 4, 4));
    const bool inline_value = declared & 0x80000000;
    const bool single_page = declared & 0x40000000;
    const bool chained = !inline_value && !single_page;
    if (chained && (declared & 0xff000000) != 0) return {};  // libmdb reads nothing
    if (length > file->pages * static_cast<unsigned long>(file->PageSize())) Damaged();
    if (!inline_value) CheckLongValueRow(pointer, chained);
    column->cur_value_start = start;
    column->cur_value_len = size;
    column->bind_ptr = chunk.data();
    std::string value;
    std::size_t read = mdb_ole_read(mdb, column, header.data(), chunk.size());
    for (unsigned long chunks = 1; read > 0; ++chunks) {
      if (value.size() + read > length || chunks > file->pages) Damaged();
      value.append(chunk.data(), read);
      if (!chained || column->cur_blob_pg_row == 0) break;
      CheckLongValueRow(column->cur_blob_pg_row, true);
      read = mdb_ole_read_next(mdb, column, header.data());
    }
    column->bind_ptr = nullptr;
    return value;
  }

  Variant Value(MdbColumn* column, const MdbField& field) {
    if (column->col_type == MDB_BOOL) return field.is_null ? 0.0 : 1.0;
    if (field.is_null) return {};
    // Every value lies within its row.
    if (field.siz < 0 || field.start < row_start ||
        field.start + field.siz > row_start + row_size) {
      Damaged();
    }
    const unsigned char* bytes = mdb->pg_buf + field.start;
    int size = field.siz;
    auto need = [&](int bytes_needed) {
      if (size < bytes_needed) Damaged();
    };
    switch (column->col_type) {
      case MDB_BYTE:
        need(1);
        return double(bytes[0]);
      case MDB_INT:
        need(2);
        return double(static_cast<std::int16_t>(ReadLittleEndian(bytes, 2)));
      case MDB_LONGINT:
      case MDB_COMPLEX:
        need(4);
        return double(static_cast<std::int32_t>(ReadLittleEndian(bytes, 4)));
      case MDB_MONEY:
        need(8);
        return ReadCurrency(bytes);
      case MDB_FLOAT:
        need(4);
        return ReadSingle(bytes);
      case MDB_DOUBLE:
        need(8);
        return ReadDouble(bytes);
      case MDB_DATETIME:
        need(8);
        return DateTimeText(ReadDouble(bytes));
      case MDB_NUMERIC: {
        // libmdb's decimal text has its own digits and a '.' whatever the locale.
        need(17);
        constexpr int kMaxPrecision = 28;
        if (column->col_prec < 1 || column->col_prec > kMaxPrecision || column->col_scale < 0 ||
            column->col_scale > column->col_prec) {
          Damaged();
        }
        char* text = mdb_numeric_to_string(mdb, field.start, column->col_scale, column->col_prec);
        double value = 0;
        std::from_chars(text, text + std::strlen(text), value);
        g_free(text);
        return value;
      }
      case MDB_TEXT:
        return DecodeText(reinterpret_cast<const char*>(bytes), size);
      case MDB_MEMO: {
        std::string raw = ReadLongValue(column, field.start, size);
        return DecodeText(raw.data(), raw.size());
      }
      case MDB_BINARY:
        return Variant::Bytes(bytes, bytes + size);
      case MDB_OLE: {
        std::string raw = ReadLongValue(column, field.start, size);
        return Variant::Bytes(raw.begin(), raw.end());
      }
      default: {
        // Replication ids and the rare others: libmdb's text, which has no number in it
        // that a locale could change.
        char* text = mdb_col_to_string(mdb, mdb->pg_buf, field.start, column->col_type, size);
        std::string value = text ? text : "";
        g_free(text);
        return value;
      }
    }
  }
};

AccessTable::AccessTable(const AccessFile& file, const std::string& name)
    : AccessTable(file, [&] {
        const auto& names = file.TableNames();
        const auto found = std::ranges::find(names, name);
        if (found == names.end()) throw DataError(TableNotFoundMessage(name));
        // The catalog's own entry comes first.
        return static_cast<std::size_t>(found - names.begin()) + 1;
      }()) {}

AccessTable::AccessTable(const AccessFile& file, std::size_t entry)
    : cursor_(std::make_unique<Cursor>()) {
  const AccessFile::Handle& handle = *file.handle_;
  cursor_->file = &handle;
  cursor_->mdb = handle.mdb;
  MdbCatalogEntry* catalog_entry = handle.entries.at(entry).get();
  handle.CheckDefinition(catalog_entry->table_pg);
  cursor_->table = mdb_read_table(catalog_entry);
  if (!cursor_->table || !mdb_read_columns(cursor_->table) ||
      cursor_->table->columns->len != cursor_->table->num_cols ||
      cursor_->table->num_cols > MDB_MAX_COLS) {
    handle.Damaged();
  }
  for (unsigned i = 0; i < cursor_->table->num_cols; ++i) {
    MdbColumn* column = cursor_->Column(i);
    if (column->col_num < 0 || column->col_num >= MDB_MAX_COLS) handle.Damaged();
    columns_.push_back({column->name, KindOf(column->col_type)});
  }
}

AccessTable::~AccessTable() = default;

bool AccessTable::Next(std::vector<Variant>& row) {
  if (!cursor_->NextRow()) return false;
  MdbTableDef* table = cursor_->table;
  row.assign(table->num_cols, Variant());
  for (unsigned i = 0; i < table->num_cols; ++i) {
    const MdbField& field = cursor_->fields[i];
    if (field.colnum < 0 || static_cast<unsigned>(field.colnum) >= table->num_cols) {
      cursor_->Damaged();
    }
    row[field.colnum] = cursor_->Value(cursor_->Column(field.colnum), field);
  }
  return true;
}

}  // namespace viewer

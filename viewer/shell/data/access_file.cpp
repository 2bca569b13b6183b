#include "viewer/shell/data/access_file.h"

// libmdb's header uses glib types without including glib itself.
#include <glib.h>
#include <mdbtools.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/utf8.h"

namespace viewer {

struct AccessFile::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }
};

AccessFile::AccessFile(const std::string& path) : handle_(std::make_unique<Handle>()) {
  // libmdb only warns on stderr when it cannot open a file; look first so that the message
  // names the actual fault.
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw DataError("Could not find file '" + path + "'.");
  }
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!handle_->mdb || !mdb_read_catalog(handle_->mdb, MDB_TABLE)) {
    throw DataError("Unrecognized database format '" + path + "'.");
  }
  for (unsigned i = 0; i < handle_->mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->mdb->catalog, i));
    if (mdb_is_user_table(entry)) table_names_.emplace_back(entry->object_name);
  }
}

AccessFile::~AccessFile() = default;

namespace {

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

struct AccessTable::Cursor {
  MdbHandle* mdb = nullptr;
  MdbTableDef* table = nullptr;
  std::string name;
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

  [[noreturn]] void Damaged() const { throw DataError("Damaged row in table '" + name + "'."); }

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

  // The whole of a long value (memo or OLE): inline in the row or spread over LVAL pages.
  std::string ReadLongValue(MdbColumn* column, int start, int size) {
    if (size < MDB_MEMO_OVERHEAD) return {};
    std::memcpy(chunk.data(), mdb->pg_buf + start, MDB_MEMO_OVERHEAD);
    column->cur_value_start = start;
    column->cur_value_len = size;
    column->bind_ptr = chunk.data();
    std::size_t length = 0;
    void* bytes = mdb_ole_read_full(mdb, column, &length);
    column->bind_ptr = nullptr;
    std::string value(static_cast<const char*>(bytes), length);
    std::free(bytes);
    return value;
  }

  Variant Value(MdbColumn* column, const MdbField& field) {
    if (column->col_type == MDB_BOOL) return field.is_null ? 0.0 : 1.0;
    if (field.is_null) return {};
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
    : cursor_(std::make_unique<Cursor>()) {
  cursor_->mdb = file.handle_->mdb;
  cursor_->name = name;
  std::string table_name = name;
  cursor_->table = mdb_read_table_by_name(cursor_->mdb, table_name.data(), MDB_TABLE);
  if (!cursor_->table || !mdb_read_columns(cursor_->table)) {
    throw DataError("Could not find table '" + name + "'.");
  }
  mdb_rewind_table(cursor_->table);
  for (unsigned i = 0; i < cursor_->table->num_cols; ++i) {
    MdbColumn* column = cursor_->Column(i);
    columns_.push_back({column->name, KindOf(column->col_type)});
  }
}

AccessTable::~AccessTable() = default;

bool AccessTable::Next(std::vector<Variant>& row) {
  MdbTableDef* table = cursor_->table;
  MdbHandle* mdb = cursor_->mdb;
  if (!mdb_fetch_row(table)) return false;
  // libmdb has just read the row (cur_row - 1 of the page in pg_buf) but hands out only its
  // text forms, in which an empty text and null look alike: crack it again for the null mask
  // and the raw bytes.
  int start = 0;
  std::size_t size = 0;
  if (mdb_find_row(mdb, table->cur_row - 1, &start, &size)) cursor_->Damaged();
  constexpr int kOffsetMask = 0x1fff;  // the high bits of a row offset are flags
  int count = mdb_crack_row(table, start & kOffsetMask, size, cursor_->fields.data());
  if (count < 0) cursor_->Damaged();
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

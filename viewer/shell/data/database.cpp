/*
 * Serves record sources from an Access file by copying the tables a statement names into an
 * in-memory SQLite database and running the statement there, limited to reading and bounded in
 * memory, result size and time. Open keeps one Database per host path in a process-wide map of
 * weak pointers, and reuses it while the file's stamp (device, inode, size, modification time) is
 * unchanged. Run turns a table name into a select, or collects the names a statement uses, copies
 * each named table once per Database through CopyTable, then prepares, checks and binds the
 * statement and reads all its rows into a Recordset.
 */
#include "viewer/shell/data/database.h"

#include <glib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <string_view>

#include "viewer/shell/data/names.h"

namespace viewer {

namespace {

// A prepared statement, finalized when it goes out of scope.
struct Statement {
  // sqlite3_finalize accepts a null handle, so a statement whose prepare failed needs no special
  // case.
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
};

const char* DeclaredType(ColumnKind kind) {
  // Text columns get the FOLDCASE collation, so =, ORDER BY and GROUP BY on them ignore case;
  // dates stay plain TEXT, whose zero-padded "YYYY-MM-DD HH:MM:SS" form sorts in time order byte
  // by byte.
  switch (kind) {
    case ColumnKind::Integer:
      return "INTEGER";
    case ColumnKind::Real:
      return "REAL";
    case ColumnKind::Text:
      return "TEXT COLLATE FOLDCASE";
    case ColumnKind::DateTime:
      return "TEXT";
    case ColumnKind::Binary:
      return "BLOB";
  }
  return "";
}

// Gives the statement's placeholder `index` (from 1) the value; values never become SQL text.
void Bind(sqlite3_stmt* statement, int index, const Variant& value) {
  int result;
  // Every number binds as a double; a whole double going into an INTEGER column is stored by
  // SQLite as an integer through column affinity. SQLITE_TRANSIENT makes SQLite copy text and
  // bytes, so the Variant may go away once the call returns.
  if (value.IsNumber()) {
    result = sqlite3_bind_double(statement, index, value.Number());
  } else if (value.IsText()) {
    const std::string& text = value.Text();
    result = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
  } else if (value.IsBytes()) {
    const Variant::Bytes& bytes = value.GetBytes();
    result = sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  } else {
    result = sqlite3_bind_null(statement, index);
  }
  if (result != SQLITE_OK) {
    throw DataError(std::string("No se pudo pasar un valor: ") + sqlite3_errstr(result) + ".");
  }
}

Variant ColumnValue(sqlite3_stmt* statement, int index) {
  // Integers come back as doubles, the same form Bind gives numbers on the way in.
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
      return static_cast<double>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, index);
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      // The length comes from sqlite3_column_bytes after the text has been fetched, so text with
      // zero bytes inside keeps all of them.
      return std::string(text, sqlite3_column_bytes(statement, index));
    }
    case SQLITE_BLOB: {
      auto bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
      return Variant::Bytes(bytes, bytes + sqlite3_column_bytes(statement, index));
    }
    default:
      return {};
  }
}

// The next character of UTF-8 text, with its case folded: its lower-case form after its
// upper-case form, so that "Á" and "á", or "Σ", "σ" and "ς", are one letter.
// A byte that starts no valid sequence stands for itself, out of the way of real characters.
gunichar NextFolded(const char*& text, const char* end) {
  const unsigned char byte = static_cast<unsigned char>(*text);
  // Only A to Z change here; every other ASCII byte stands for itself.
  if (byte < 0x80) {  // ASCII, most of a catalogue's text
    ++text;
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
  }
  const gunichar c = g_utf8_get_char_validated(text, end - text);
  // -1 and -2 mean an invalid or an incomplete sequence. Exactly one byte is consumed, so the
  // caller's loop always moves on, and the value 0x110000 plus the byte lies above every code
  // point: the same broken byte compares equal to itself and sorts after every real character.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
    return 0x110000 + static_cast<unsigned char>(*text++);
  }
  text = g_utf8_next_char(text);
  return g_unichar_tolower(g_unichar_toupper(c));
}

// The collation of text columns: Jet compares text without regard to case, for every letter
// (SQLite's own NOCASE folds only A to Z). Texts are ordered by their folded characters.
int CompareFoldingCase(void*, int a_size, const void* a_bytes, int b_size, const void* b_bytes) {
  // Sizes are in bytes, not characters. Example: "abc" against "ABCD" folds to equal for three
  // characters, then only b has more, so the result is 0 - 1 = -1 and the shorter text comes
  // first.
  const char* a = static_cast<const char*>(a_bytes);
  const char* b = static_cast<const char*>(b_bytes);
  const char* a_end = a + a_size;
  const char* b_end = b + b_size;
  while (a < a_end && b < b_end) {
    const gunichar x = NextFolded(a, a_end);
    const gunichar y = NextFolded(b, b_end);
    if (x != y) return x < y ? -1 : 1;
  }
  return (a < a_end) - (b < b_end);
}

// A record source may only read: anything else (writing, attaching files, pragmas) is refused
// while its statement is prepared.
int AuthorizeReading(void*, int action, const char*, const char*, const char*, const char*) {
  // SQLite asks at prepare time; returning SQLITE_DENY makes the prepare fail with SQLITE_AUTH,
  // which Run reports as not being a select. SQLITE_RECURSIVE lets recursive common table
  // expressions through, and SQLITE_FUNCTION lets any function through.
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// What a record source may cost: values up to 64 MB, SQLite's memory up to 512 MB, a result
// up to 512 MB, five seconds of work. A statement that goes beyond them is stopped with a
// message rather than taking the program's memory or time.
constexpr int kLongestValue = 64 << 20;
// 64 << 20 is 67,108,864 bytes, the cap on a single value and also on the statement text.
constexpr sqlite3_int64 kSqliteMemory = sqlite3_int64{512} << 20;
constexpr std::size_t kLargestResult = std::size_t{512} << 20;
constexpr auto kLongestRun = std::chrono::seconds(5);

// Whether the statement is a query: its first word, after blanks, comments and opening
// parentheses, is SELECT, or WITH (whose common table expressions must end in a select, as the
// authorizer sees to).
bool IsQuery(std::string_view text) {
  while (!text.empty()) {
    if (std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '(') {
      text.remove_prefix(1);
    } else if (text.starts_with("--")) {
      std::size_t end = text.find('\n');
      text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    } else if (text.starts_with("/*")) {
      std::size_t end = text.find("*/");
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    } else {
      break;
    }
  }
  std::string word;
  // Seven characters are enough to turn down longer words: "SELECTED" collects "SELECTE", which
  // matches neither keyword.
  for (char c : text.substr(0, 7)) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return word == "SELECT" || word == "WITH";
}

// The memory a value takes in a record set, roughly.
std::size_t ValueSize(const Variant& value) {
  // Counts each value's own object plus its text or bytes; unused capacity is not counted.
  return sizeof(Variant) + (value.IsText() ? value.Text().size() : 0) +
         (value.IsBytes() ? value.GetBytes().size() : 0);
}

// Used on the tail that prepare leaves after the first statement: anything but white space there
// is a second statement.
bool IsBlank(const char* text) {
  while (*text && std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  return *text == '\0';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// A record source of one name, bare or in brackets, with nothing else: meant as a table.
bool IsBareName(std::string_view text) {
  // Brackets allow any characters but brackets inside, such as spaces. A bare name allows letters,
  // digits, underscore and every byte of 0x80 or above, so UTF-8 letters such as ñ count.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    return text.substr(1, text.size() - 2).find_first_of("[]") == std::string_view::npos;
  }
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  });
}

std::string Unbracketed(std::string_view name) {
  // Only reached with text that IsBareName accepted, so a leading '[' always comes with a closing
  // ']'.
  if (name.size() >= 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

constexpr char kNotASelect[] =
    "El origen de registros debe ser un nombre de tabla o una sola instrucción SELECT.";
// The start of SQLite's error text for a missing table; Run reads the table's name from what
// follows it.
constexpr char kNoSuchTable[] = "no such table: ";

std::string SourceErrorMessage(const std::string& source, const std::string& error) {
  return "Error en el origen de registros '" + source + "': " + error + ".";
}

std::map<std::string, std::weak_ptr<Database>>& OpenDatabases() {
  // The map holds weak pointers so that it keeps no Database alive once no data control holds it.
  static std::map<std::string, std::weak_ptr<Database>> databases;
  return databases;
}

}  // namespace

bool Database::Stamp::operator==(const Stamp& other) const {
  // Nanoseconds of the modification time take part, so any rewrite of the file that stat can see
  // makes Open build a new Database.
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

Database::Stamp Database::StampOf(const std::string& path, const std::string& shown_name) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw DataError(FileNotFoundMessage(shown_name));
  }
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::shared_ptr<Database> Database::Open(const std::string& path, const std::string& shown_name) {
  Stamp stamp = StampOf(path, shown_name);
  auto& databases = OpenDatabases();
  // Expired entries are removed first, so an entry found below still holds a live Database and
  // lock does not return null.
  std::erase_if(databases, [](const auto& entry) { return entry.second.expired(); });
  if (auto it = databases.find(path); it != databases.end()) {
    std::shared_ptr<Database> database = it->second.lock();
    if (database->stamp_ == stamp) return database;
  }
  // A changed stamp replaces the map entry; holders of the old Database keep it, along with the
  // tables already copied into it.
  std::shared_ptr<Database> database(new Database(path, shown_name, stamp));
  databases[path] = database;
  return database;
}

// If opening the Access file throws, the body never runs, and there is no SQLite connection to
// close.
Database::Database(const std::string& path, const std::string& shown_name, Stamp stamp)
    : file_(path, shown_name), stamp_(stamp) {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 may give a handle even when it fails, and the destructor does not run after
    // a throw from the constructor, so the handle is closed here.
    sqlite3_close(db_);
    throw DataError("Memoria insuficiente.");
  }
  // The name must match the collation that DeclaredType writes into text columns.
  sqlite3_create_collation_v2(db_, "FOLDCASE", SQLITE_UTF8, nullptr, CompareFoldingCase, nullptr);
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kLongestValue);
  sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, kLongestValue);
  // This limit applies to SQLite's whole heap in the process, not only to this connection.
  sqlite3_hard_heap_limit64(kSqliteMemory);
  // Keyed by FoldName, the same key Run uses to look up record sources and the names found in
  // statements; the value keeps the name as the file spells it.
  for (const std::string& name : file_.TableNames())
    tables_.emplace(FoldName(name), name);
}

Database::~Database() {
  sqlite3_close(db_);
}

void Database::Execute(const std::string& sql) {
  char* error = nullptr;
  // SQLite allocates the error text, so it must be released with sqlite3_free.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DataError("No se pudo copiar una tabla: " + message + ".");
  }
}

void Database::CopyTable(const std::string& name) {
  // Example: a table catalogo with grupo (Text) and precio (Real) gives CREATE TABLE with
  // QuoteName("grupo") TEXT COLLATE FOLDCASE and QuoteName("precio") REAL, and an INSERT with two
  // placeholders.
  AccessTable table(file_, name);
  std::string create = "CREATE TABLE " + QuoteName(name) + " (";
  std::string insert = "INSERT INTO " + QuoteName(name) + " VALUES (";
  for (std::size_t i = 0; i < table.Columns().size(); ++i) {
    const AccessColumn& column = table.Columns()[i];
    create += (i ? ", " : "") + QuoteName(column.name) + " " + DeclaredType(column.kind);
    insert += i ? ", ?" : "?";
  }
  Execute(create + ")");
  // One transaction for all the rows, so the inserts do not each commit. The CREATE TABLE came
  // before BEGIN, so ROLLBACK leaves the empty table in place, and the handler drops it so that a
  // later Run can copy the table again from the start.
  Execute("BEGIN");
  try {
    Statement statement;
    if (sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &statement.handle, nullptr) !=
        SQLITE_OK) {
      throw DataError("No se pudo copiar la tabla '" + name + "': " + sqlite3_errmsg(db_) + ".");
    }
    std::vector<Variant> row;
    // Next gives one value per column in defined order, the order of the INSERT's placeholders.
    // Every placeholder is bound again for each row, so reset does not need to clear the bindings.
    while (table.Next(row)) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        Bind(statement.handle, static_cast<int>(i) + 1, row[i]);
      }
      if (sqlite3_step(statement.handle) != SQLITE_DONE) {
        throw DataError("No se pudo copiar la tabla '" + name + "': " + sqlite3_errmsg(db_) + ".");
      }
      sqlite3_reset(statement.handle);
    }
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Execute("DROP TABLE " + QuoteName(name));
    throw;
  }
}

Recordset Database::Run(const std::string& source, const std::vector<Variant>& parameters) {
  std::string statement_text = source;
  std::vector<std::string> names;
  // Example: "  Catalogo " is trimmed, folded and found, and becomes a select of every row of that
  // table under its name as the file spells it.
  if (auto table = tables_.find(FoldName(Trimmed(source))); table != tables_.end()) {
    statement_text = "SELECT * FROM " + QuoteName(table->second);
    names.push_back(table->second);
  } else if (IsBareName(Trimmed(source))) {
    // One word that names no table of the file: a table that is missing, not a statement.
    throw DataError(TableNotFoundMessage(Unbracketed(Trimmed(source))));
  } else {
    names = NamesIn(source);
  }
  for (const std::string& name : names) {
    auto table = tables_.find(FoldName(name));
    // The name is marked as copied before the copy and unmarked if the copy throws, so a failed
    // copy is tried again on the next Run and a copied table is never copied twice.
    if (table != tables_.end() && copied_.insert(table->first).second) {
      try {
        CopyTable(table->second);
      } catch (...) {
        copied_.erase(table->first);
        throw;
      }
    }
  }

  Statement statement;
  const char* tail = nullptr;
  // The authorizer is active only while the statement is prepared, because SQLite makes its checks
  // then; it is removed before the statement runs.
  sqlite3_set_authorizer(db_, AuthorizeReading, nullptr);
  int prepared = sqlite3_prepare_v2(db_, statement_text.c_str(), -1, &statement.handle, &tail);
  sqlite3_set_authorizer(db_, nullptr, nullptr);
  // A successful prepare without a handle means the text held no statement, only blanks or
  // comments.
  if (prepared == SQLITE_AUTH || (prepared == SQLITE_OK && (!statement.handle || !IsBlank(tail)))) {
    throw DataError(kNotASelect);
  }
  if (prepared != SQLITE_OK) {
    const std::string error = sqlite3_errmsg(db_);
    if (error.starts_with(kNoSuchTable)) {
      // std::size counts the terminating zero, so it gives 16; minus one is the 15 characters of
      // the prefix. "no such table: foo" thus becomes the name "foo".
      throw DataError(TableNotFoundMessage(error.substr(std::size(kNoSuchTable) - 1)));
    }
    throw DataError(SourceErrorMessage(source, error));
  }
  // The authorizer still lets through statements that only read without being queries, and the
  // first word, SQLite's read-only flag and a nonzero column count together shut those out.
  if (!IsQuery(statement_text) || !sqlite3_stmt_readonly(statement.handle) ||
      sqlite3_column_count(statement.handle) == 0) {
    throw DataError(kNotASelect);
  }
  // SQLite gives the largest placeholder index, so "?1 = ?1" expects one value. Two ? with one
  // value gives "espera 2 valores, no 1".
  int expected = sqlite3_bind_parameter_count(statement.handle);
  if (static_cast<std::size_t>(expected) != parameters.size()) {
    throw DataError("El origen de registros espera " + std::to_string(expected) + " valores, no " +
                    std::to_string(parameters.size()) + ".");
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    Bind(statement.handle, static_cast<int>(i) + 1, parameters[i]);
  }

  int columns = sqlite3_column_count(statement.handle);
  std::vector<std::string> column_names;
  for (int i = 0; i < columns; ++i)
    column_names.emplace_back(sqlite3_column_name(statement.handle, i));
  std::vector<std::vector<Variant>> rows;
  std::size_t result_size = 0;
  // The progress handler ends a statement that works past its time.
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + kLongestRun;
  // SQLite calls the handler about every 10,000 virtual machine steps, and a nonzero return makes
  // sqlite3_step return SQLITE_INTERRUPT. The handler points at the local deadline, so it is
  // removed on every exit, throws included, by the object just below.
  sqlite3_progress_handler(
      db_, 10000,
      [](void* end) -> int { return Clock::now() > *static_cast<Clock::time_point*>(end); },
      &deadline);
  struct HandlerRemoval {
    sqlite3* db;
    ~HandlerRemoval() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
  } removal{db_};
  int step;
  while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    std::vector<Variant>& row = rows.emplace_back();
    row.reserve(columns);
    // Example: a row holding the text "01" and a number adds the vector object, two Variant
    // objects and the 2 bytes of text.
    result_size += sizeof row;
    for (int i = 0; i < columns; ++i) {
      row.push_back(ColumnValue(statement.handle, i));
      result_size += ValueSize(row.back());
    }
    // Checked after each row, so at most one row past the limit is held before the throw; the
    // Statement finalizes as the exception leaves.
    if (result_size > kLargestResult) {
      throw DataError("El origen de registros '" + source + "' da más de " +
                      std::to_string(kLargestResult >> 20) + " MB de registros.");
    }
  }
  if (step == SQLITE_INTERRUPT) {
    throw DataError("El origen de registros '" + source + "' tardó más de " +
                    std::to_string(kLongestRun.count()) + " segundos.");
  }
  // Any other failure, among them running out of the heap allowed to SQLite, is reported with
  // SQLite's own message.
  if (step != SQLITE_DONE) throw DataError(SourceErrorMessage(source, sqlite3_errmsg(db_)));
  // All the rows are already read, so the record set does not depend on the statement, which is
  // finalized on return.
  return Recordset(std::move(column_names), std::move(rows));
}

}  // namespace viewer

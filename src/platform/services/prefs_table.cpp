// The prefs table: its SQL, reading its rows and checking that a file's table really is the store's.
#include "platform/services/prefs_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/services/sqlite_util.h"

namespace dm::prefs_table {

// Defines a table of typed key-value rows, converts between those rows and entries, and judges
// whether the prefs table found in a database can hold them faithfully. CheckShape looks at what
// prefs is, its triggers, its columns and its unique key, and last makes a trial write into a
// temporary copy; the first objection ends the check. The helpers return nothing when they have no
// objection, NotAStore when the definition is at fault and Unreadable when SQLite failed for
// another reason. The trial uses the same BindUpsert that fills the parameters of kUpsertSql.
const char* const kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
// A row with the same key is deleted and replaced, so type and value change together. The
// parameter numbers are those BindUpsert fills.
const char* const kUpsertSql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";

namespace {

using sqlite::ColumnText;
using sqlite::Query;

// SQLite ignores case in names and declared types, so they are compared in one case. The cast is
// needed because tolower is undefined for a negative char.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

Shape NotAStore(const std::string& why) { return {Shape::Verdict::NotAStore, "schema: " + why, 0}; }

Shape Unreadable(sqlite3* db, int rc) { return {Shape::Verdict::Unreadable, "schema: " + sqlite::Describe(db, rc), rc}; }

// Codes that say the definition itself refuses our rows; anything else is about the file or memory.
bool IsRefusal(int rc) {
  // The low byte is the primary code, with the detail above it: SQLITE_CONSTRAINT_CHECK is 275,
  // and 275 & 0xff is 19, SQLITE_CONSTRAINT.
  switch (rc & 0xff) {
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
      return true;
    default:
      return false;
  }
}

struct Column {
  std::string name;
  std::string type;
  int hidden = 0;
};

std::optional<Shape> CheckColumns(sqlite3* db) {
  std::vector<Column> columns;
  // table_xinfo, unlike table_info, also lists generated and hidden columns.
  const int rc = Query(db, "PRAGMA table_xinfo(prefs)", [&](sqlite3_stmt* s) {
    // Result columns 1, 2 and 6 are the name, the declared type and the hidden flag, which is 0
    // for an ordinary column.
    columns.push_back({Lower(ColumnText(s, 1)), Lower(ColumnText(s, 2)), sqlite3_column_int(s, 6)});
  });
  if (rc != SQLITE_OK) return Unreadable(db, rc);
  // The value column must be undeclared or BLOB, since SQLite then stores values unconverted. A
  // TEXT column would turn 7 into "7", and a numeric one "007" into 7.
  const std::pair<const char*, std::vector<std::string>> wanted[] = {
      {"key", {"text"}}, {"type", {"text"}}, {"value", {"", "blob"}}};
  for (const auto& entry : wanted) {
    // Named copies, not structured bindings: older clang cannot capture those in the lambda.
    const char* name = entry.first;
    const std::vector<std::string>& types = entry.second;
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.name == name; });
    if (column == columns.end()) return NotAStore(std::string("table prefs has no column ") + name);
    if (std::find(types.begin(), types.end(), column->type) == types.end()) {
      return NotAStore(std::string("column ") + name + " of table prefs is declared " + column->type);
    }
  }
  for (const Column& column : columns) {
    if (column.hidden != 0) return NotAStore("column " + column.name + " of table prefs is generated or hidden");
  }
  // A further column would lose its contents on every write, because REPLACE deletes the old row
  // and kUpsertSql fills only these three.
  if (columns.size() != 3) {
    return NotAStore("table prefs has " + std::to_string(columns.size()) + " columns, not key, type, value");
  }
  return std::nullopt;
}

// A key that is unique only together with another column, only for some rows (a partial index)
// or only ignoring case would let one key hold several rows, or two keys one row.
std::optional<Shape> CheckUniqueKey(sqlite3* db) {
  std::vector<std::string> indexes;
  int rc = Query(db, "PRAGMA index_list(prefs)", [&](sqlite3_stmt* s) {
    // Column 2 tells whether the index is unique and column 4 whether it is partial. The names are
    // gathered first and each index is examined afterwards.
    if (sqlite3_column_int(s, 2) == 1 && sqlite3_column_int(s, 4) == 0) indexes.push_back(ColumnText(s, 1));
  });
  if (rc != SQLITE_OK) return Unreadable(db, rc);
  for (const std::string& index : indexes) {
    std::vector<std::pair<std::string, std::string>> keyColumns;  // name, collation
    const std::string sql = "PRAGMA index_xinfo(" + sqlite::QuoteIdentifier(index) + ")";
    rc = Query(db, sql.c_str(), [&](sqlite3_stmt* s) {
      // Column 5 is 1 for the columns the index is ordered by. Those it merely carries along are
      // left out, as they have no part in its uniqueness.
      if (sqlite3_column_int(s, 5) == 1) keyColumns.emplace_back(Lower(ColumnText(s, 2)), Upper(ColumnText(s, 4)));
    });
    if (rc != SQLITE_OK) return Unreadable(db, rc);
    // The whole list has to match, so an index on key and type together, or on key with NOCASE,
    // does not count and the search goes on.
    if (keyColumns == std::vector<std::pair<std::string, std::string>>{{"key", "BINARY"}}) return std::nullopt;
  }
  return NotAStore("the key column of table prefs is not unique (case-sensitive, for every row)");
}

// Writes one row of each type into a copy of the table's definition in the temporary schema and
// reads them back. Only the definition is copied, never a row, and the main file is not locked.
std::optional<Shape> ProbeWrites(sqlite3* db, const std::string& definition) {
  // Everything from the first parenthesis on is kept, so the copy has the same columns, CHECK
  // constraints and table options under another name.
  const size_t open = definition.find('(');
  if (open == std::string::npos) return NotAStore("table prefs has no column list");
  const std::string create = "CREATE TEMP TABLE doodlemere_shape_probe " + definition.substr(open);
  // Keeps the copy out of a temporary file. Changing this setting also drops the temporary tables
  // the connection already has.
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  int rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (IsRefusal(rc)) return NotAStore("the definition of table prefs is not usable (" + sqlite::Describe(db, rc) + ")");
    return Unreadable(db, rc);
  }
  // In key order, as they are read back.
  const Rows probes = {{"probe.a.int", {Type::Int, -7LL}},
                       {"probe.b.float", {Type::Float, 0.5}},
                       {"probe.c.string", {Type::String, std::string("007")}}};
  std::optional<Shape> verdict;
  sqlite3_stmt* insert = nullptr;
  rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO temp.doodlemere_shape_probe (key, type, value) VALUES (?1, ?2, ?3)",
                          -1, &insert, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < probes.size(); ++i) {
    BindUpsert(insert, probes[i].first, probes[i].second);
    rc = sqlite3_step(insert);
    // A finished insert reports SQLITE_DONE, which is mapped to SQLITE_OK so that the loop goes on
    // to the next row.
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(insert);
    if (rc != SQLITE_OK) {
      verdict = IsRefusal(rc) ? NotAStore(std::string("a write of ") + TypeName(probes[i].second.type) +
                                          " is refused by table prefs (" + sqlite::Describe(db, rc) + ")")
                              : Unreadable(db, rc);
    }
  }
  sqlite3_finalize(insert);
  // Reached with an error only when the prepare failed, since a failed step has already set the
  // verdict.
  if (!verdict && rc != SQLITE_OK) verdict = IsRefusal(rc) ? NotAStore(sqlite::Describe(db, rc)) : Unreadable(db, rc);
  if (!verdict) {
    Rows back;
    rc = Query(db, "SELECT key, type, value FROM temp.doodlemere_shape_probe ORDER BY key", [&](sqlite3_stmt* s) {
      const std::optional<Type> type = ParseType(sqlite3_column_text(s, 1));
      if (!type) return;
      Entry entry{*type, 0LL};
      // The value is read by how it was actually stored, not by the type column, so that a
      // converted value shows up as a difference.
      if (sqlite3_column_type(s, 2) == SQLITE_INTEGER) entry.value = sqlite3_column_int64(s, 2);
      if (sqlite3_column_type(s, 2) == SQLITE_FLOAT) entry.value = sqlite3_column_double(s, 2);
      if (sqlite3_column_type(s, 2) == SQLITE_TEXT) entry.value = ColumnText(s, 2);
      back.emplace_back(ColumnText(s, 0), std::move(entry));
    });
    // The sizes are compared first because std::equal takes as many probes as there are rows in
    // back. A row skipped for an unknown type is caught here too.
    const bool same = back.size() == probes.size() &&
                      std::equal(back.begin(), back.end(), probes.begin(), [](const auto& a, const auto& b) {
                        return a.first == b.first && a.second.type == b.second.type && a.second.value == b.second.value;
                      });
    if (rc != SQLITE_OK) verdict = Unreadable(db, rc);
    else if (!same) verdict = NotAStore("table prefs does not give back the rows written into it");
  }
  // Reached whether or not the trial succeeded, so that a later check on the same connection can
  // create the table again.
  sqlite3_exec(db, "DROP TABLE IF EXISTS temp.doodlemere_shape_probe", nullptr, nullptr, nullptr);
  return verdict;
}

}  // namespace

// These names are stored in the type column, so they must agree with ParseType and with the CHECK
// in kCreateSql.
const char* TypeName(Type type) {
  switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
  }
  return "string";
}

std::optional<Type> ParseType(const unsigned char* text) {
  if (!text) return std::nullopt;
  const char* name = reinterpret_cast<const char*>(text);
  if (std::strcmp(name, "int") == 0) return Type::Int;
  if (std::strcmp(name, "float") == 0) return Type::Float;
  if (std::strcmp(name, "string") == 0) return Type::String;
  return std::nullopt;
}

// SQLITE_STATIC means that SQLite keeps pointers instead of copies, so key and entry must stay
// alive and unchanged until the statement has been stepped. The alternative held by the value, not
// the entry's type, decides how it is bound.
void BindUpsert(sqlite3_stmt* upsert, const std::string& key, const Entry& entry) {
  sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert, 2, TypeName(entry.type), -1, SQLITE_STATIC);
  if (const auto* n = std::get_if<long long>(&entry.value)) sqlite3_bind_int64(upsert, 3, *n);
  if (const auto* d = std::get_if<double>(&entry.value)) sqlite3_bind_double(upsert, 3, *d);
  if (const auto* s = std::get_if<std::string>(&entry.value)) {
    sqlite3_bind_text(upsert, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
  }
}

Rows ReadRows(sqlite3* db) {
  Rows rows;
  Query(db, "SELECT key, type, value FROM prefs", [&](sqlite3_stmt* s) {
    const std::optional<Type> type = ParseType(sqlite3_column_text(s, 1));
    // A row that cannot be interpreted is left out, and the rest are still read.
    if (!type || sqlite3_column_type(s, 0) == SQLITE_NULL) return;
    // Taken before the value is fetched, because fetching may convert it and the reported type
    // would then be undefined.
    const int stored = sqlite3_column_type(s, 2);
    Entry entry{*type, 0LL};
    switch (*type) {
      case Type::Int:
        if (stored != SQLITE_INTEGER) return;
        entry.value = sqlite3_column_int64(s, 2);
        break;
      case Type::Float:
        // An integer is accepted too, so a stored 2 reads as 2.0.
        if (stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) return;
        entry.value = sqlite3_column_double(s, 2);
        break;
      case Type::String:
        if (stored != SQLITE_TEXT && stored != SQLITE_BLOB) return;
        entry.value = ColumnText(s, 2);
        break;
    }
    rows.emplace_back(ColumnText(s, 0), std::move(entry));
  });
  return rows;
}

Shape CheckShape(sqlite3* db) {
  std::string kind;
  std::string definition;
  int rc = Query(db, "SELECT type, sql FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE", [&](sqlite3_stmt* s) {
    kind = ColumnText(s, 0);
    definition = ColumnText(s, 1);
  });
  if (rc != SQLITE_OK) return Unreadable(db, rc);
  // No row matched, which is a verdict of its own and not an objection to the table.
  if (kind.empty()) return {Shape::Verdict::Absent, "", 0};
  if (kind != "table") return NotAStore("prefs is a " + kind + ", not a table");
  // SQLite lists a virtual table with the type "table" as well, so only its SQL gives it away.
  if (Lower(definition).starts_with("create virtual")) return NotAStore("prefs is a virtual table");

  int triggers = 0;
  rc = Query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'prefs' COLLATE NOCASE",
             [&](sqlite3_stmt* s) { triggers = sqlite3_column_int(s, 0); });
  if (rc != SQLITE_OK) return Unreadable(db, rc);
  // A trigger could change or refuse a write, and ProbeWrites would not notice because its copy
  // has none.
  if (triggers > 0) return NotAStore("table prefs has triggers");

  if (std::optional<Shape> wrong = CheckColumns(db)) return *wrong;
  if (std::optional<Shape> wrong = CheckUniqueKey(db)) return *wrong;
  if (std::optional<Shape> wrong = ProbeWrites(db, definition)) return *wrong;
  return {};
}

}  // namespace dm::prefs_table

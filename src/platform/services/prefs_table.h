// The store's one table, prefs(key, type, value): its SQL, its rows and the check of a file's real shape.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dm::prefs_table {

using Type = KeyValueStore::Type;

// One value as the table holds it.
struct Entry {
  Type type;
  std::variant<long long, double, std::string> value;
};
using Rows = std::vector<std::pair<std::string, Entry>>;

extern const char* const kCreateSql;
extern const char* const kUpsertSql;  // ?1 key, ?2 type name, ?3 value

const char* TypeName(Type type);
std::optional<Type> ParseType(const unsigned char* text);

// Binds key and entry to an upsert statement prepared from kUpsertSql. The key and a string
// value are bound without copying: they must outlive the step.
void BindUpsert(sqlite3_stmt* upsert, const std::string& key, const Entry& entry);

// Every row whose type is ours and whose value has that type, in table order (a later row of a
// key replaces an earlier one when written back). Stops at the first unreadable page: the rows
// before it are what a damaged file still yields.
Rows ReadRows(sqlite3* db);

struct Shape {
  enum class Verdict {
    Fits,        // the table is the store's: every write will be kept and read back
    Absent,      // no table named prefs: a new store
    NotAStore,   // something else named prefs (reason says what)
    Unreadable,  // the file could not be asked (rc and reason say why); says nothing of its contents
  };
  Verdict verdict = Verdict::Fits;
  std::string reason;
  int rc = 0;
};

// The real shape of the database's prefs table, not just its column names: a table (not a view
// or virtual table) without triggers, of exactly the columns key TEXT, type TEXT and value (no
// affinity, so "007" stays text), with a unique, case-sensitive index on key alone; and a copy
// of its definition in the temporary schema accepts and reads back a row of each type, which
// catches CHECK and NOT NULL constraints the pragmas do not show. Writes nothing to the file.
Shape CheckShape(sqlite3* db);

}  // namespace dm::prefs_table

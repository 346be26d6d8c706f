// The page request answered the plain way, for differential tests and the
// page-query benchmark: the live-row count, the page SELECT with the filter
// values and directions pasted in as sent, ROW_NUMBER over the whole sheet,
// the count of the rows that pass the filters and the search. Slow on big
// sheets, but obviously what a page means.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/connection_lock.h"
#include "core/db_manager.h"
#include "core/json.h"
#include "core/sql_text.h"
#include "invoke/arguments.h"

namespace sheetlark::testing {

// Runs four statements under one hold of the connection lock: the live count, the matched count,
// the page, and a whole-sheet numbering. It returns total, data, ids, ordinals and matched. Any
// prepare or step failure returns the database error instead.
inline Result<OrderedJson> plain_select(DbManager& manager, const SelectArgs& args) {
  // The separator goes before every part except the first, so an empty list gives "" and one part
  // gives that part alone.
  auto join = [](const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? separator : "") + parts[i];
    return out;
  };
  return with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Result<OrderedJson> {
    const std::string table = quote_identifier(args.table);
    // Rows with deleted_at set are left out of every count and of the page below.
    Result<Statement> count = prepare(db, "SELECT COUNT(*) FROM " + table + " WHERE deleted_at IS NULL;");
    if (!count) return count.failure();
    if (sqlite3_step(count->get()) != SQLITE_ROW) return database_error(db, sqlite3_errcode(db));
    OrderedJson result = OrderedJson::object();
    result["total"] = sqlite3_column_int64(count->get(), 0);

    std::vector<std::string> columns, terms, keys, found;
    for (const std::string& column : args.columns) columns.push_back(quote_identifier(column));
    // The operator and the value are pasted in unquoted, so a case must send the value already
    // written as SQL, for example a quoted literal.
    for (const Filter& f : args.filters) terms.push_back(quote_identifier(f.column) + " " + f.op + " " + f.value);
    // A search, said another way than the engine says it: the text, lower-cased,
    // found anywhere in the lower-cased cell.
    if (args.search && !args.search->empty()) {
      for (const std::string& column : columns) {
        // A row passes the search when any selected column, lower-cased, contains the lower-cased
        // search text. instr returns 0 when the text is absent.
        found.push_back("instr(lower(" + column + "), lower(" + quote_literal(*args.search) + ")) > 0");
      }
      // With no columns selected the search adds no term at all, rather than an empty "()".
      if (!found.empty()) terms.push_back("(" + join(found, " OR ") + ")");
    }
    // The same WHERE clause serves the matched count and the page, so both see exactly the same
    // rows.
    const std::string where =
        terms.empty() ? " WHERE deleted_at IS NULL" : " WHERE " + join(terms, " AND ") + " AND deleted_at IS NULL";
    Result<Statement> matched = prepare(db, "SELECT COUNT(*) FROM " + table + where);
    if (!matched) return matched.failure();
    if (sqlite3_step(matched->get()) != SQLITE_ROW) return database_error(db, sqlite3_errcode(db));
    // Each key's direction is pasted in as sent. With no keys, the page falls back to sheet order
    // by ordinal.
    for (const auto& [key, direction] : args.order) keys.push_back(quote_identifier(key) + " " + direction);
    std::string sql = "SELECT id, " + join(columns, ", ") + " FROM " + table;
    sql += where;
    sql += keys.empty() ? " ORDER BY ordinal" : " ORDER BY " + join(keys, ", ");
    // A limit of 0 means no limit: every matching row is returned, and the offset is not applied.
    if (args.limit != 0) sql += " LIMIT " + std::to_string(args.limit) + " OFFSET " + std::to_string(args.offset);
    Result<Statement> page = prepare(db, sql);
    if (!page) return page.failure();
    OrderedJson data = OrderedJson::array(), ids = OrderedJson::array(), ordinals = OrderedJson::array();
    int rc;
    while ((rc = sqlite3_step(page->get())) == SQLITE_ROW) {
      ids.push_back(sqlite3_column_int64(page->get(), 0));
      OrderedJson row = OrderedJson::array();
      for (std::size_t i = 0; i < args.columns.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page->get(), index));
        // A NULL cell becomes "" so data holds only strings. The length comes from
        // sqlite3_column_bytes, so zero bytes inside a cell are kept.
        row.push_back(text == nullptr ? "" : std::string(text, sqlite3_column_bytes(page->get(), index)));
      }
      data.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return database_error(db, rc);

    // Numbers every live row in sheet order, with ties on ordinal broken by id, without regard to
    // the page's filters, search or sort. For example, live rows with ordinals 1, 2 and 2.5 are
    // numbered 1, 2 and 3, however the page is sorted.
    Result<Statement> numbers =
        prepare(db, "SELECT id, ROW_NUMBER() OVER (ORDER BY ordinal ASC, id ASC) AS ordinal_id FROM " + table +
                        " WHERE deleted_at IS NULL");
    if (!numbers) return numbers.failure();
    std::unordered_map<std::int64_t, double> wanted;
    // Only ids on the page are kept, each starting at 0.0, so the whole-sheet scan stores at most
    // a page of numbers.
    for (const auto& id : ids) wanted.emplace(id.get<std::int64_t>(), 0.0);
    while (sqlite3_step(numbers->get()) == SQLITE_ROW) {
      if (auto it = wanted.find(sqlite3_column_int64(numbers->get(), 0)); it != wanted.end()) {
        it->second = sqlite3_column_double(numbers->get(), 1);
      }
    }
    for (const auto& id : ids) ordinals.push_back(wanted.at(id.get<std::int64_t>()));
    result["data"] = std::move(data);
    result["ids"] = std::move(ids);
    result["ordinals"] = std::move(ordinals);
    // The matched statement was stepped once and never reset, so its first column still holds the
    // count here.
    result["matched"] = sqlite3_column_int64(matched->get(), 0);
    return result;
  });
}

}  // namespace sheetlark::testing

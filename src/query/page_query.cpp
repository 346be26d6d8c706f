#include "query/page_query.h"

#include <algorithm>

#include "core/sql_text.h"

namespace sheetlark {

namespace {

std::string order_terms(const PageRequest& request) {
  if (request.order.empty()) return "ordinal ASC, id ASC";
  std::string out;
  for (const PageOrderTerm& term : request.order) {
    out += quote_identifier(term.key) + (term.descending ? " DESC, " : " ASC, ");
  }
  return out + "id ASC";
}

}  // namespace

std::string page_select_head(const PageRequest& request) {
  std::string sql = "SELECT id, ordinal, ";
  for (std::size_t i = 0; i < request.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += quote_identifier(request.columns[i]);
  }
  // An empty list leaves "ordinal, FROM", which the database rejects with its
  // own syntax error, as the request deserves.
  return sql;
}

namespace {

// "<filter terms> AND <search term> AND <candidates> AND " for the filters and
// the search. The candidates' named parameter comes after the numbered ones:
// SQLite gives a name the next free number as it meets it, so first it would
// take the number ?1 stands for.
std::string condition_terms(const PageRequest& request) {
  std::string sql;
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    const PageFilter& filter = request.filters[i];
    sql += quote_identifier(filter.column) + " " + filter.op + " ?" + std::to_string(i + 1) + " AND ";
  }
  if (!request.search.empty() && !request.columns.empty()) {
    std::string parameter = "?";  // (in two steps: GCC 12 warns falsely on "?" + string)
    parameter += std::to_string(request.filters.size() + 1);
    const SearchMatch match = search_match(request.search);
    sql += "(";
    for (std::size_t i = 0; i < request.columns.size(); ++i) {
      if (i > 0) sql += " OR ";
      const std::string column = quote_identifier(request.columns[i]);
      if (match.by_instr) {
        sql += "instr(" + column + ", " + parameter + ") > 0";
      } else {
        sql += column + " LIKE " + parameter + (match.escaped ? " ESCAPE '\\'" : "");
      }
    }
    sql += ") AND ";
  }
  if (request.candidates) sql += "id IN (SELECT value FROM json_each(:candidates)) AND ";
  return sql;
}

}  // namespace

SearchMatch search_match(std::string_view text) {
  // LIKE ignores the case of ASCII letters only, so a text without them
  // (digits, dates, Japanese) is found the same by instr(), about twice as
  // fast over a sheet's columns. LIKE itself runs faster without an escape
  // character, needed only when the text holds one of LIKE's own characters.
  const bool letters =
      std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
  if (!letters) return {true, false, std::string(text)};
  return {false, text.find_first_of("%_\\") != std::string_view::npos, contains_pattern(text)};
}

std::string contains_pattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

void bind_conditions(sqlite3_stmt* stmt, const PageRequest& request) {
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    const std::string& text = request.filters[i].text;
    sqlite3_bind_text64(stmt, static_cast<int>(i + 1), text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (!request.search.empty()) {
    const std::string value = search_match(request.search).value;
    sqlite3_bind_text64(stmt, static_cast<int>(request.filters.size() + 1), value.data(), value.size(),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (request.candidates) {
    sqlite3_bind_text64(stmt, sqlite3_bind_parameter_index(stmt, ":candidates"), request.candidates->data(),
                        request.candidates->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
}

std::string matched_count_statement(const PageRequest& request) {
  // All rows that meet the conditions, less the deleted ones among them. Asked
  // for the live rows in one count, the database reads every matching row to
  // look at its deleted_at, even when a number filter's index alone could
  // count them (half of 1,000,000 rows: 1.5 s against 50 ms); the deleted rows
  // are few and found on their own index.
  const std::string table = quote_identifier(request.table);
  const std::string conditions = condition_terms(request);
  return "SELECT (SELECT COUNT(*) FROM " + table + " WHERE " + conditions + "1) - (SELECT COUNT(*) FROM " + table +
         " WHERE " + conditions + "id IN (SELECT id FROM " + table + " WHERE deleted_at IS NOT NULL))";
}

std::string stretch_count_statement(const PageRequest& request, bool bounded) {
  // NOT INDEXED keeps the planner on the row-id range: a filter column's
  // index would be walked whole for every stretch.
  return "SELECT COUNT(*) FROM " + quote_identifier(request.table) + " NOT INDEXED WHERE " + condition_terms(request) +
         "id >= :from" + (bounded ? " AND id < :to" : "") + " AND deleted_at IS NULL";
}

std::string page_statement(const PageRequest& request) { return page_select_head(request) + page_rows_clause(request); }

std::string page_rows_clause(const PageRequest& request) {
  // The unary + keeps the planner off the deleted_at index: nearly every row
  // has a NULL there, and taking that index means sorting the whole sheet.
  // In the sheet's own order the ordinal index (whose entries end with the
  // id) gives the rows already in order, so no sorter holds the whole sheet.
  std::string sql = " FROM " + quote_identifier(request.table) + " WHERE " + condition_terms(request) +
                    "+deleted_at IS NULL ORDER BY " + order_terms(request);
  if (request.limit != 0) {
    sql += " LIMIT " + std::to_string(request.limit) + " OFFSET " + std::to_string(request.offset);
  }
  return sql;
}

std::string row_by_id_statement(const PageRequest& request) {
  return page_select_head(request) + " FROM " + quote_identifier(request.table) + " WHERE id = ?1";
}

std::string key_walk_statement(std::string_view table, const PageOrderTerm& term) {
  const std::string key = quote_identifier(term.key);
  return "SELECT id, " + key + " FROM " + quote_identifier(table) + " ORDER BY " + key +
         (term.descending ? " DESC" : " ASC") + ", id ASC LIMIT ?2 OFFSET ?1";
}

std::string deleted_rows_statement(std::string_view table, const PageOrderTerm* term) {
  const std::string quoted = quote_identifier(table);
  return "SELECT id, ordinal" + (term != nullptr ? ", " + quote_identifier(term->key) : std::string()) + " FROM " +
         quoted + " WHERE id IN (SELECT id FROM " + quoted + " WHERE deleted_at IS NOT NULL)";
}

std::string live_count_statement(std::string_view table) {
  const std::string quoted = quote_identifier(table);
  return "SELECT (SELECT COUNT(*) FROM " + quoted + ") - (SELECT COUNT(*) FROM " + quoted +
         " WHERE deleted_at IS NOT NULL)";
}

}  // namespace sheetlark

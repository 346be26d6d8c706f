/*
 * Turns a checked page request into SQL text and checks the UI's filters and sort directions into
 * that request. Every table and column name goes through quote_identifier, and filter values never
 * enter the text: page_statement numbers them ?1, ?2, … in filter order, so the caller must bind
 * the decoded values in that same order. A page statement selects id, ordinal and the requested
 * columns of live rows, ordered with id as the last tie-break. The other builders give one row by
 * id, one key's walk, the deleted rows and the live row count.
 */
#include "invoke/page_query.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "sql_text.h"

namespace sheetlark {

namespace {

// The match is exact, so a lowercase "like" is rejected as an operator.
constexpr std::array<std::string_view, 5> kOperators = {"=", "<>", "LIKE", "<", ">"};

// Each byte goes to tolower as unsigned char, so bytes above 127 never reach it as negative
// values; "ASC" equals "asc", while "ascending" fails on size.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// With no sort keys the sheet's own order (ordinal, then id) is used; otherwise id ASC is appended
// as the last term, so equal keys still have one fixed order and pages neither overlap nor skip
// rows.
std::string order_terms(const PageRequest& request) {
  if (request.order.empty()) return "ordinal ASC, id ASC";
  std::string out;
  for (const PageOrderTerm& term : request.order) {
    out += quote_identifier(term.key) + (term.descending ? " DESC, " : " ASC, ");
  }
  return out + "id ASC";
}

}  // namespace

// Walks the literal after its opening quote: a doubled quote gives one quote, and a single quote
// is accepted only as the last byte. For 'a''b' the result is a'b; 'a' OR 'b' fails at the second
// quote; '' gives the empty text.
Result<std::string> decode_string_literal(std::string_view literal) {
  auto invalid = [&] {
    return Error{"invalid filter value: " + std::string(literal) +
                 " (expected one SQL string literal: text in single quotes, quotes inside doubled)"};
  };
  // Fewer than two bytes cannot hold both quotes.
  if (literal.size() < 2 || literal.front() != '\'') return invalid();
  std::string text;
  for (std::size_t i = 1; i < literal.size(); ++i) {
    if (literal[i] != '\'') {
      text.push_back(literal[i]);
    } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
      text.push_back('\'');
      ++i;
    } else if (i + 1 == literal.size()) {
      return text;
    } else {
      return invalid();  // the literal closed before the end of the value
    }
  }
  return invalid();  // never closed
}

Result<PageRequest> make_page_request(const SelectArgs& args) {
  PageRequest request{args.table, args.columns, {}, {}, args.offset, args.limit};
  for (const Filter& filter : args.filters) {
    if (std::find(kOperators.begin(), kOperators.end(), filter.op) == kOperators.end()) {
      return Error{"invalid filter operator: " + filter.op + " (expected =, <>, LIKE, <, >)"};
    }
    Result<std::string> text = decode_string_literal(filter.value);
    if (!text) return Error{text.error()};
    request.filters.push_back({filter.column, filter.op, std::move(*text)});
  }
  // Directions match asc or desc in any case; descending is stored as the negation of asc.
  for (const auto& [key, direction] : args.order) {
    const bool asc = equals_ignoring_case(direction, "asc");
    if (!asc && !equals_ignoring_case(direction, "desc")) {
      return Error{"invalid sort direction for " + key + ": " + direction + " (expected asc or desc)"};
    }
    request.order.push_back({key, !asc});
  }
  return request;
}

// id and ordinal always come first, so the requested columns sit at result indexes 2 onwards.
std::string page_select_head(const PageRequest& request) {
  std::string sql = "SELECT id, ordinal, ";
  for (std::size_t i = 0; i < request.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += quote_identifier(request.columns[i]);
  }
  // An empty list leaves "ordinal, FROM", which the database rejects with its
  // own syntax error, as the request deserves.
  return sql + " FROM " + quote_identifier(request.table);
}

// The deleted_at condition always ends the WHERE clause, so every filter can end in AND. With
// filters on a and b this gives a = ?1 AND b LIKE ?2 AND +deleted_at IS NULL.
std::string page_statement(const PageRequest& request) {
  std::string sql = page_select_head(request) + " WHERE ";
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    const PageFilter& filter = request.filters[i];
    sql += quote_identifier(filter.column) + " " + filter.op + " ?" + std::to_string(i + 1) + " AND ";
  }
  // The unary + keeps the planner off the deleted_at index: nearly every row
  // has a NULL there, and taking that index means sorting the whole sheet.
  sql += "+deleted_at IS NULL ORDER BY " + order_terms(request);
  // A limit of 0 means the whole filtered rest, and the offset is then left out as well.
  if (request.limit != 0) {
    sql += " LIMIT " + std::to_string(request.limit) + " OFFSET " + std::to_string(request.offset);
  }
  return sql;
}

// There is no deleted_at condition here, so a deleted row is found too.
std::string row_by_id_statement(const PageRequest& request) { return page_select_head(request) + " WHERE id = ?1"; }

// The offset is ?1 and the limit ?2; deleted rows are included, and a negative ?2 gives SQLite no
// upper bound.
std::string key_walk_statement(std::string_view table, const PageOrderTerm& term) {
  const std::string key = quote_identifier(term.key);
  return "SELECT id, " + key + " FROM " + quote_identifier(table) + " ORDER BY " + key +
         (term.descending ? " DESC" : " ASC") + ", id ASC LIMIT ?2 OFFSET ?1";
}

// With no term only id and ordinal are read; with one, the key column follows as the third result
// column.
std::string deleted_rows_statement(std::string_view table, const PageOrderTerm* term) {
  const std::string quoted = quote_identifier(table);
  return "SELECT id, ordinal" + (term != nullptr ? ", " + quote_identifier(term->key) : std::string()) + " FROM " +
         quoted + " WHERE id IN (SELECT id FROM " + quoted + " WHERE deleted_at IS NOT NULL)";
}

// For 10 rows of which 3 are deleted this gives 7.
std::string live_count_statement(std::string_view table) {
  const std::string quoted = quote_identifier(table);
  return "SELECT (SELECT COUNT(*) FROM " + quoted + ") - (SELECT COUNT(*) FROM " + quoted +
         " WHERE deleted_at IS NOT NULL)";
}

}  // namespace sheetlark

/*
 * Checks a page request from the UI into a PageRequest. Operators must come from a fixed set,
 * filter values must be one SQL string literal and are decoded into text for binding, and sort
 * directions are asc or desc in any case. The first bad filter or direction fails the whole
 * request with a bad_argument error. make_page_request adds the table, the columns and the search
 * text to the checked conditions, with offset and limit passed through clamp_row_count.
 */
#include "invoke/page_request.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace sheetlark {

namespace {

constexpr std::array<std::string_view, 5> kOperators = {"=", "<>", "LIKE", "<", ">"};

// The size check comes first, so sqlite3_strnicmp over b's length never accepts a longer word such
// as "ascending" by its prefix.
bool equals_ignoring_case(const std::string& a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(b.size())) == 0;
}

}  // namespace

Result<std::string> decode_string_literal(std::string_view literal) {
  auto invalid = [&] {
    return Error(ErrorKind::bad_argument, "invalid filter value: " + std::string(literal) +
                                              " (expected one SQL string literal: text in single quotes, quotes "
                                              "inside doubled)");
  };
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

// Filters are checked before sort terms, and the decoded filters keep the order they arrived in,
// which is the order their parameters are bound.
Result<PageConditions> check_conditions(const OrderMap& order, const std::vector<Filter>& filters) {
  PageConditions conditions;
  for (const Filter& filter : filters) {
    if (std::find(kOperators.begin(), kOperators.end(), filter.op) == kOperators.end()) {
      return Error(ErrorKind::bad_argument, "invalid filter operator: " + filter.op + " (expected =, <>, LIKE, <, >)");
    }
    Result<std::string> text = decode_string_literal(filter.value);
    if (!text) return text.failure();
    conditions.filters.push_back({filter.column, filter.op, std::move(*text)});
  }
  for (const auto& [key, direction] : order) {
    const bool asc = equals_ignoring_case(direction, "asc");
    if (!asc && !equals_ignoring_case(direction, "desc")) {
      return Error(ErrorKind::bad_argument,
                   "invalid sort direction for " + key + ": " + direction + " (expected asc or desc)");
    }
    conditions.order.push_back({key, !asc});
  }
  return conditions;
}

Result<PageRequest> make_page_request(const SelectArgs& args) {
  Result<PageConditions> conditions = check_conditions(args.order, args.filters);
  if (!conditions) return conditions.failure();
  // An absent search becomes the empty text.
  PageRequest request{args.table,
                      args.columns,
                      std::move(conditions->filters),
                      std::move(conditions->order),
                      args.search.value_or(""),
                      clamp_row_count(args.offset),
                      clamp_row_count(args.limit)};
  return request;
}

}  // namespace sheetlark

// A sheet's header row (see kHeaderRowMark): reading its texts, and telling
// whether the first live row of a sheet without one looks like a line of
// column names, so the UI can offer to make it the header (it never does so
// by itself). The caller holds the lock.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace sheetlark {

// The header row's text in each of `columns`, in their order (a cell the row
// never reached reads as the empty text); nothing when the sheet has no
// header row.
Result<std::optional<std::vector<std::string>>> read_header_row(sqlite3* db, std::string_view table,
                                                                const std::vector<std::string>& columns);

// How many of the first live rows are looked at to judge the first one.
inline constexpr int kHeaderSampleRows = 50;

// True when the sheet's first live row looks like names over data: it has
// texts, none of them a number or a date (by the number and date columns),
// and at least one column holds a text there while every later non-empty cell
// of it, among the next kHeaderSampleRows rows, is a number or a date.
Result<bool> first_row_looks_like_names(sqlite3* db, std::string_view table, const std::vector<std::string>& columns);

}  // namespace sheetlark

// The text the query console shows for one result value: NULL as the empty
// text, integers and reals in plain decimal notation, text with malformed
// UTF-8 repaired, blobs as the list of their byte values.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace sheetlark {

// Shortest decimal text that reads back as the same double, never in exponent
// form: 1e21 gives "1" and 21 zeros, 1e-7 gives "0.0000001", 3.0 gives "3",
// -0.0 gives "-0", infinities give "inf" and "-inf".
std::string real_text(double value);

// `bytes` as valid UTF-8: each maximal malformed subsequence becomes U+FFFD,
// as the WHATWG UTF-8 decoder does.
std::string valid_utf8(std::string_view bytes);

// "[0, 255]" for the bytes 00 FF, "[]" for an empty blob.
std::string blob_text(std::string_view bytes);

// The text of column `column` of the current row of `stmt`.
std::string column_text(sqlite3_stmt* stmt, int column);

// An upper bound of the size of column_text(stmt, column), found without
// building the text, so a huge value can be refused before it costs memory.
std::size_t column_text_size_bound(sqlite3_stmt* stmt, int column);

}  // namespace sheetlark

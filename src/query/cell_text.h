// Reading a cell column as text. Cell columns hold text, or NULL for a cell a
// row never reached (read as the empty text); anything else can only have
// been written by free SQL, and the reader fails with the type error the UI
// shows for it.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "core/result.h"

namespace sheetlark {

// The text of result column `index` of the current row; `name` is the column
// as the request named it. The view lives until the statement moves on.
Result<std::string_view> cell_text(sqlite3_stmt* stmt, int index, std::string_view name);

}  // namespace sheetlark

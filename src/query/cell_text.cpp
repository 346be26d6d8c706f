/*
 * Reads a cell column as text. NULL gives an empty view and TEXT a view sized by
 * sqlite3_column_bytes, fetched after the text pointer. Any other type becomes a database error
 * naming the type, the column index and the requested name.
 */
#include "query/cell_text.h"

#include <string>

namespace sheetlark {

namespace {

// Only integer, real and blob types reach this, since NULL and TEXT return earlier.
const char* kind_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    default: return "Blob";
  }
}

}  // namespace

Result<std::string_view> cell_text(sqlite3_stmt* stmt, int index, std::string_view name) {
  const int type = sqlite3_column_type(stmt, index);
  if (type == SQLITE_NULL) return std::string_view();
  if (type == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
  }
  return Error(ErrorKind::database, std::string("Invalid column type ") + kind_name(type) +
                                        " at index: " + std::to_string(index) + ", name: " + std::string(name));
}

}  // namespace sheetlark

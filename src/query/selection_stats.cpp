// One pass of the page statement over the requested rows: only the selected
// columns are read, and each text is looked at once, so a whole column of a
// million rows costs one walk of the sheet's order.
#include "query/selection_stats.h"

#include "core/sqlite_handle.h"
#include "query/cell_text.h"
#include "query/script_number.h"

namespace sheetlark {

Result<SelectionStats> selection_stats(sqlite3* db, const PageRequest& request) {
  Result<Statement> prepared = prepare(db, page_statement(request));
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  bind_conditions(stmt, request);
  // The page statement selects id and ordinal before the requested columns.
  constexpr int kFirstColumn = 2;
  const int columns = static_cast<int>(request.columns.size());
  SelectionStats stats;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      Result<std::string_view> text = cell_text(stmt, kFirstColumn + c, request.columns[c]);
      if (!text) return text.failure();
      ++stats.cells;
      if (std::optional<double> n = script_number(*text)) {
        stats.sum += *n;
        ++stats.numbers;
      }
    }
  }
  if (rc != SQLITE_DONE) return database_error(db, rc);
  return stats;
}

}  // namespace sheetlark

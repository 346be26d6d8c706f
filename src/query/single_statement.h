// Running one SQL text that must hold exactly one statement: the texts of an
// update list and of the query console come from the UI layer, and a text that
// smuggles in a second statement is refused before anything of it runs.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "core/result.h"
#include "core/sqlite_handle.h"

namespace sheetlark {

inline constexpr const char* kMultipleStatementsText = "Multiple statements provided";
inline constexpr const char* kReturnedResultsText = "Execute returned results - did you mean to call query?";

// True when `text` holds only white space, semicolons and comments, which
// SQLite reads as no statement at all.
bool is_statement_filler(std::string_view text);

// Prepares the one statement of `sql`. Filler before and after it is allowed;
// a second statement fails with kMultipleStatementsText. A text that is all
// filler gives a null statement (there is nothing to run).
Result<Statement> prepare_single(sqlite3* db, std::string_view sql);

// Runs the one statement of `sql` for its effect. A statement that yields a
// row fails with kReturnedResultsText and leaves the database as it was: a
// changing statement that can yield rows (RETURNING) runs inside a savepoint
// that is rolled back when it does.
Status execute_single(sqlite3* db, std::string_view sql);

}  // namespace sheetlark

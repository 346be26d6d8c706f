// Running one SQL text that must hold exactly one statement: the texts of an
// update list and of the query console come from the UI layer, and a text that
// smuggles in a second statement is refused before anything of it runs.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <optional>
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
// filler gives a null statement (there is nothing to run). When it fails and
// `failed_at` is given, it receives where in `sql` the fault lies, in bytes:
// the token SQLite could not take, or the start of the second statement; it
// is left alone when SQLite does not say.
Result<Statement> prepare_single(sqlite3* db, std::string_view sql, std::optional<std::size_t>* failed_at = nullptr);

// Runs the one statement of `sql` for its effect. A statement that yields a
// row fails with kReturnedResultsText and leaves the database as it was: a
// changing statement that can yield rows (RETURNING) runs inside a savepoint
// that is rolled back when it does.
Status execute_single(sqlite3* db, std::string_view sql);

}  // namespace sheetlark

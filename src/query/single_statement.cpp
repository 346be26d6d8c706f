#include "query/single_statement.h"

#include <string>

namespace sheetlark {

namespace {

// SQLite's own idea of white space (its tokenizer's space class).
bool is_sql_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A changing statement that can yield rows is run inside this savepoint, so
// refusing its rows also takes back what it changed.
constexpr const char* kSavepoint = "SAVEPOINT sheetlark_single_statement";
constexpr const char* kRollback =
    "ROLLBACK TO sheetlark_single_statement; RELEASE sheetlark_single_statement";
constexpr const char* kRelease = "RELEASE sheetlark_single_statement";

}  // namespace

bool is_statement_filler(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (is_sql_space(c) || c == ';') {
      ++i;
    } else if (text.substr(i, 2) == "--") {
      const std::size_t newline = text.find('\n', i + 2);
      if (newline == std::string_view::npos) return true;
      i = newline + 1;
    } else if (text.substr(i, 2) == "/*") {
      // An unterminated block comment runs to the end of the text, as in SQLite.
      const std::size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) return true;
      i = close + 2;
    } else {
      return false;
    }
  }
  return true;
}

Result<Statement> prepare_single(sqlite3* db, std::string_view sql) {
  const char* cursor = sql.data();
  const char* const end = sql.data() + sql.size();
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, cursor, static_cast<int>(end - cursor), &raw, &tail);
    Statement stmt(raw);
    if (rc != SQLITE_OK) return Error{error_message(db, rc)};
    if (tail == nullptr || tail <= cursor) tail = end;
    if (!stmt) {
      // Only filler up to `tail` (a lone semicolon or a comment): look further.
      cursor = tail;
      continue;
    }
    if (!is_statement_filler(std::string_view(tail, static_cast<std::size_t>(end - tail)))) {
      return Error{kMultipleStatementsText};
    }
    return stmt;
  }
  return Statement{};
}

Status execute_single(sqlite3* db, std::string_view sql) {
  Result<Statement> prepared = prepare_single(db, sql);
  if (!prepared) return Error{prepared.error()};
  Statement stmt = std::move(prepared.value());
  if (!stmt) return {};

  const bool guarded = sqlite3_column_count(stmt.get()) > 0 && sqlite3_stmt_readonly(stmt.get()) == 0;
  if (guarded) {
    if (std::string error = exec_script(db, kSavepoint); !error.empty()) return Error{error};
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) {
    stmt.reset();
    if (guarded) {
      if (std::string error = exec_script(db, kRelease); !error.empty()) return Error{error};
    }
    return {};
  }
  const std::string failure = rc == SQLITE_ROW ? std::string(kReturnedResultsText) : error_message(db, rc);
  stmt.reset();
  if (guarded) (void)exec_script(db, kRollback);
  return Error{failure};
}

}  // namespace sheetlark

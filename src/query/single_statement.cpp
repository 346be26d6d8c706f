#include "query/single_statement.h"

#include <optional>
#include <string>

#include "core/transaction.h"

namespace sheetlark {

namespace {

// SQLite's own idea of white space (its tokenizer's space class).
bool is_sql_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A changing statement that can yield rows is run inside this savepoint, so
// refusing its rows also takes back what it changed.
constexpr const char* kSavepointName = "sheetlark_single_statement";

// The length of the filler (white space, semicolons, comments) at the start of `text`.
std::size_t filler_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (is_sql_space(c) || c == ';') {
      ++i;
    } else if (text.substr(i, 2) == "--") {
      const std::size_t newline = text.find('\n', i + 2);
      if (newline == std::string_view::npos) return text.size();
      i = newline + 1;
    } else if (text.substr(i, 2) == "/*") {
      // An unterminated block comment runs to the end of the text, as in SQLite.
      const std::size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) return text.size();
      i = close + 2;
    } else {
      break;
    }
  }
  return i;
}

// Where the last failure lies, from SQLite (3.38 and later): its offset counts
// from the text it was given, which starts `base` bytes into the caller's.
void note_error_offset(sqlite3* db, std::size_t base, std::optional<std::size_t>& failed_at) {
#if SQLITE_VERSION_NUMBER >= 3038000
  const int offset = sqlite3_error_offset(db);
  if (offset >= 0) failed_at = base + static_cast<std::size_t>(offset);
#else
  (void)db;
  (void)base;
  (void)failed_at;
#endif
}

}  // namespace

bool is_statement_filler(std::string_view text) { return filler_length(text) == text.size(); }

Result<Statement> prepare_single(sqlite3* db, std::string_view sql, std::optional<std::size_t>* failed_at) {
  const char* cursor = sql.data();
  const char* const end = sql.data() + sql.size();
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, cursor, static_cast<int>(end - cursor), &raw, &tail);
    Statement stmt(raw);
    if (rc != SQLITE_OK) {
      if (failed_at != nullptr) note_error_offset(db, static_cast<std::size_t>(cursor - sql.data()), *failed_at);
      return database_error(db, rc);
    }
    if (tail == nullptr || tail <= cursor) tail = end;
    if (!stmt) {
      // Only filler up to `tail` (a lone semicolon or a comment): look further.
      cursor = tail;
      continue;
    }
    const std::string_view rest(tail, static_cast<std::size_t>(end - tail));
    if (!is_statement_filler(rest)) {
      if (failed_at != nullptr) *failed_at = static_cast<std::size_t>(tail - sql.data()) + filler_length(rest);
      return Error(ErrorKind::multiple_statements, kMultipleStatementsText);
    }
    return stmt;
  }
  return Statement{};
}

Status execute_single(sqlite3* db, std::string_view sql) {
  Result<Statement> prepared = prepare_single(db, sql);
  if (!prepared) return prepared.failure();
  Statement stmt = std::move(prepared.value());
  if (!stmt) return {};

  std::optional<Transaction> guard;
  if (sqlite3_column_count(stmt.get()) > 0 && sqlite3_stmt_readonly(stmt.get()) == 0) {
    Result<Transaction> savepoint = Transaction::savepoint(db, kSavepointName);
    if (!savepoint) return savepoint.failure();
    guard.emplace(std::move(*savepoint));
  }
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) {
    stmt.reset();
    return guard ? guard->commit() : Status();
  }
  Error failure = rc == SQLITE_ROW ? Error(ErrorKind::returned_results, kReturnedResultsText) : database_error(db, rc);
  stmt.reset();
  if (guard) {
    if (Status undone = guard->roll_back(); !undone) return undone;
  }
  return failure;
}

}  // namespace sheetlark

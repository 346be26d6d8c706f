// What kind of statement a text of the user's own SQL is, read from its
// leading keywords: the query console tells the user what a statement that
// yields no rows did ("UPDATE", "CREATE TABLE"), and only an INSERT, UPDATE
// or DELETE may report SQLite's change count: sqlite3_changes() keeps the
// count of the last such statement through every other kind, so a CREATE
// after an UPDATE would otherwise claim the UPDATE's rows.
#pragma once

#include <string>
#include <string_view>

namespace sheetlark {

// The statement's kind in upper case: its first keyword ("SELECT", "PRAGMA",
// "BEGIN"), with the kind of object for CREATE, DROP and ALTER ("CREATE
// TABLE", "DROP INDEX"), and, for a statement that starts with a WITH
// clause, the keyword after the clause ("UPDATE"). Leading white space,
// comments and semicolons are skipped. Empty for a text without a keyword.
// The text is expected to be one statement SQLite has prepared; for anything
// else the answer is a best guess, never a failure.
std::string statement_kind(std::string_view sql);

// True for the kinds whose rows SQLite counts as changed: INSERT, REPLACE,
// UPDATE and DELETE.
bool counts_changes(std::string_view kind);

}  // namespace sheetlark

// The kind of a statement of the user's SQL, read from its leading keywords;
// only INSERT, REPLACE, UPDATE and DELETE count changed rows.
#include "query/statement_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace sheetlark {
namespace {

TEST(StatementKind, LeadingKeywordsWithWithClausesAndObjectsResolved) {
  const std::pair<const char*, const char*> cases[] = {
      {"select 1", "SELECT"},
      {"  -- note\n/* block */ ;; Update t SET a = 1", "UPDATE"},
      {"INSERT OR REPLACE INTO t VALUES (1)", "INSERT"},
      {"replace into t values (1)", "REPLACE"},
      {"DELETE FROM t", "DELETE"},
      {"VALUES (1), (2)", "VALUES"},
      {"PRAGMA table_info(t)", "PRAGMA"},
      {"BEGIN", "BEGIN"},
      {"EXPLAIN QUERY PLAN SELECT 1", "EXPLAIN"},
      {"CREATE TABLE t (a)", "CREATE TABLE"},
      {"create temp table t (a)", "CREATE TABLE"},
      {"CREATE UNIQUE INDEX i ON t (a)", "CREATE INDEX"},
      {"CREATE VIRTUAL TABLE v USING fts5(a)", "CREATE TABLE"},
      {"DROP VIEW IF EXISTS v", "DROP VIEW"},
      {"ALTER TABLE t RENAME TO u", "ALTER TABLE"},
      // The verb after a WITH clause, whatever the clause's bodies and names hold.
      {"WITH x AS (SELECT 1) UPDATE t SET a = (SELECT * FROM x)", "UPDATE"},
      {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 3) select i from n", "SELECT"},
      {"WITH a AS MATERIALIZED (SELECT ')' AS \")\"), \"b c\"(x) AS NOT MATERIALIZED (SELECT '(') DELETE FROM t",
       "DELETE"},
      {"WITH [update] AS (SELECT 1 /* ) */), `delete` AS (SELECT 2 -- )\n) INSERT INTO t SELECT * FROM [update]",
       "INSERT"},
      {"WITH 名前 AS (SELECT 1) SELECT * FROM 名前", "SELECT"},
      // Not a statement, or cut short: a best guess, never a failure.
      {"", ""},
      {" ; -- only filler", ""},
      {"(SELECT 1)", ""},
      {"WITH x AS", "WITH"},
      {"WITH x AS (SELECT 1", "WITH"},
      {"CREATE", "CREATE"},
  };
  for (const auto& [sql, kind] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(statement_kind(sql), kind);
  }
}

TEST(StatementKind, OnlyRowChangingKindsCountChanges) {
  for (const char* kind : {"INSERT", "REPLACE", "UPDATE", "DELETE"}) EXPECT_TRUE(counts_changes(kind)) << kind;
  for (const char* kind : {"SELECT", "VALUES", "CREATE TABLE", "DROP TABLE", "PRAGMA", "BEGIN", "WITH", ""}) {
    EXPECT_FALSE(counts_changes(kind)) << kind;
  }
}

}  // namespace
}  // namespace sheetlark

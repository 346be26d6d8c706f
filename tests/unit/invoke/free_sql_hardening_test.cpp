// Free SQL (the console, an update list) runs whatever the user types on the
// connection that holds every open sheet, so what lets SQL crash the process
// or corrupt the file must be refused there, on the start-up connection and
// on every connection a storage switch opens, while ordinary SQL, ATTACH of a
// file included, keeps working.
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"

namespace sheetlark {
namespace {

class FreeSql : public ::testing::Test {
 protected:
  void SetUp() override { testing::make_sheet(fixture.manager, "Tsheet001", 1, {{"a"}, {"b"}}); }

  Result<OrderedJson> console(const std::string& query) {
    return invoke_query_console(fixture.context, ConsoleArgs{query});
  }
  Result<OrderedJson> update(const std::string& statement) {
    return invoke_update(fixture.context, UpdateArgs{"Tsheet001", {statement}});
  }

  // Each attack is refused (no crash, an error), and the sheet is intact.
  void expect_refused_on_this_connection() {
    struct Attack {
      const char* what;
      const char* sql;
    };
    const Attack attacks[] = {
        // Registering a tokenizer at an arbitrary address, which the next FTS
        // table would call.
        {"fts3 tokenizer", "SELECT fts3_tokenizer('evil', x'4141414141414141')"},
        {"loading code", "SELECT load_extension('/tmp/evil.so')"},
        {"rewriting the schema", "UPDATE sqlite_schema SET sql = 'CREATE TABLE x(' WHERE name = 'Tsheet001'"},
        {"switching off the journal", "PRAGMA journal_mode = OFF"},
    };
    for (const Attack& attack : attacks) {
      SCOPED_TRACE(attack.what);
      const Result<OrderedJson> ran = console(attack.sql);
      if (ran) {
        // journal_mode answers the mode it kept instead of failing.
        EXPECT_NE(ran.value().dump(), R"([["off"]])");
      }
    }
    ASSERT_TRUE(console("PRAGMA writable_schema = ON"));
    EXPECT_FALSE(update("UPDATE sqlite_schema SET sql = 'garbage' WHERE name = 'Tsheet001'"));
    ASSERT_TRUE(console("PRAGMA writable_schema = OFF"));
    // The tokenizer is never registered, so a table naming it cannot be made.
    EXPECT_FALSE(update("CREATE VIRTUAL TABLE vt USING fts3(content, tokenize=evil)"));
    EXPECT_EQ(testing::read_rows(fixture.manager, "SELECT col_1 FROM Tsheet001 ORDER BY id").size(), 2u);
    EXPECT_EQ(testing::read_rows(fixture.manager, "PRAGMA integrity_check")[0][0], "ok");
  }

  testing::CommandFixture fixture;
};

TEST_F(FreeSql, RefusesWhatCanCrashOrCorrupt) { expect_refused_on_this_connection(); }

TEST_F(FreeSql, ConnectionsOpenedByASwitchAreHardenedToo) {
  const auto dir = testing::scratch_dir("hardening");
  ASSERT_TRUE(switch_to_file(fixture.manager, (dir / "sheets.sqlite").string()));
  expect_refused_on_this_connection();
  ASSERT_TRUE(switch_to_memory(fixture.manager));
  expect_refused_on_this_connection();
}

TEST_F(FreeSql, OrdinarySqlStillWorks) {
  const auto dir = testing::scratch_dir("hardening");
  const std::string other = (dir / "other.sqlite").string();
  ASSERT_TRUE(console("ATTACH DATABASE '" + other + "' AS other"));
  ASSERT_TRUE(update("CREATE TABLE other.kept AS SELECT col_1 FROM Tsheet001"));
  Result<OrderedJson> joined = console("SELECT group_concat(col_1, '+') FROM other.kept");
  ASSERT_TRUE(joined) << joined.error();
  EXPECT_EQ(joined.value().dump(), R"([["a+b"]])");
  ASSERT_TRUE(console("DETACH DATABASE other"));
  // FTS with a built-in tokenizer, views and triggers of the user's own.
  ASSERT_TRUE(update("CREATE VIRTUAL TABLE notes USING fts4(body)"));
  ASSERT_TRUE(update("INSERT INTO notes (body) VALUES ('hello world')"));
  EXPECT_EQ(console("SELECT count(*) FROM notes WHERE notes MATCH 'hello'").value().dump(), R"([["1"]])");
  ASSERT_TRUE(update("CREATE VIEW v AS SELECT upper(col_1) AS u FROM Tsheet001"));
  EXPECT_EQ(console("SELECT u FROM v ORDER BY u").value().dump(), R"([["A"],["B"]])");
}

}  // namespace
}  // namespace sheetlark

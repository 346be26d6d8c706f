// Reading a statement's rows for the query console: the rows kept within the
// bounds are always the first ones, and every row is counted.
#include "query/result_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/sheet_fixture.h"

namespace sheetlark {
namespace {

// Fifty rows, "row-1" to "row-50".
constexpr const char* kFiftyRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) SELECT 'row-' || i FROM n";

// Reads the rows within the bounds on the database's connection under its lock; a failure to
// prepare or read is passed to testing::check.
ResultRows read(DbManager& db, const char* query, const ResultBounds& bounds) {
  // Starts as an error, so a callback that never runs leaves a failure rather than an empty
  // result.
  Result<ResultRows> out = Error(ErrorKind::internal, "not run");
  testing::check(with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* connection) -> Status {
    Result<Statement> stmt = prepare(connection, query);
    if (!stmt) return stmt.failure();
    out = read_result_rows(connection, stmt->get(), false, bounds);
    return Status::of(out);
  }));
  return out.value();
}

TEST(ResultRows, KeepsTheFirstRowsWithinTheBoundsAndCountsEveryRow) {
  DbManager db = testing::make_memory_db();
  struct Case {
    ResultBounds bounds;
    std::optional<std::size_t> kept;  // none: as many as the text budget allows
  };
  // A row bound caps the rows before the byte budget does, as in {7, 1000000}, which keeps 7.
  const Case cases[] = {
      {{std::nullopt, std::nullopt}, 50},
      {{0, std::nullopt}, 0},
      {{7, std::nullopt}, 7},
      {{50, std::nullopt}, 50},
      {{7, 1000000}, 7},
      {{std::nullopt, 1000000}, 50},
      {{std::nullopt, 0}, 0},
      {{std::nullopt, 60}, {}},
      {{std::nullopt, 300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rows " << c.bounds.rows.value_or(999) << ", bytes "
                                      << c.bounds.answer_bytes.value_or(999999));
    const ResultRows out = read(db, kFiftyRows, c.bounds);
    // The total counts all fifty rows whatever the bounds keep.
    EXPECT_EQ(out.total, 50u);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
      ASSERT_EQ(out.rows[i], OrderedJson::array({"row-" + std::to_string(i + 1)}));
      // Adds up the answer's cost of the kept rows from the frame constants and each text's
      // length, for the cases with only a byte budget.
      bytes += kRowFrameBytes + kCellFrameBytes + out.rows[i][0].get<std::string>().size();
    }
    if (c.kept) {
      EXPECT_EQ(out.rows.size(), *c.kept);
    } else {
      // With a small budget, at least one row is kept but not all fifty, and their cost stays
      // within the budget.
      EXPECT_GT(out.rows.size(), 0u);
      EXPECT_LT(out.rows.size(), 50u);
      EXPECT_LE(bytes, *c.bounds.answer_bytes);
    }
  }
}

}  // namespace
}  // namespace sheetlark

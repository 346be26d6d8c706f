// Page requests on a 1,000,000-row, 10-column sheet held in memory: the time of
// a whole invoke_select (count, page of 1,000 rows, row numbers) beside the
// plain statements it replaces (COUNT over the live rows, the page SELECT as
// written, ROW_NUMBER over the whole sheet), measured in the same run on the
// same table, and whether both answered the same. No ANALYZE is run, as in
// the program, which never runs it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "invoke/handlers.h"
#include "support/plain_select.h"

using namespace sheetlark;

namespace {

constexpr int kRows = 1'000'000;
constexpr std::uint32_t kColumns = 10;
const std::string kTable = "Tbench001";

// Exits with status 1 on the first failed step, so no timing runs on a half-built sheet.
void must(const Status& status, const char* what) {
  if (!status) {
    std::fprintf(stderr, "%s: %s\n", what, status.error().c_str());
    std::exit(1);
  }
}

// Text, number and date columns in turn, filled with the number and date
// forms an import computes for such texts, then the shadow indexes.
void build_sheet(DbManager& manager) {
  must(create_sheet_table(manager, kTable), "create table");
  ConnectionLock lock(*manager.connection);
  sqlite3* db = lock.db();
  const std::uint32_t widths[] = {kColumns};
  std::vector<SheetColumn> layout = import_columns(widths);
  for (SheetColumn& column : layout) column.indexed = false;  // built after the rows, quicker
  // Drops the table create_sheet_table made and recreates it from `layout`, whose columns have
  // indexed cleared.
  must(exec(db, "DROP TABLE " + quote_identifier(kTable)), "drop");
  for (const std::string& sql : create_table_statements(kTable, layout)) must(exec(db, sql), "create");
  // `draws` takes one random r per column in the inner SELECT, so a row's text, number and date
  // forms all come from the same r. `names` and `values` list the target columns and their
  // expressions in the same order.
  std::string names = "ordinal", values = "i", draws = "i";
  for (std::uint32_t n = 1; n <= kColumns; ++n) {
    std::string r = "r";  // (built in two steps: GCC 12 warns falsely on "r" + string)
    r += std::to_string(n);
    draws += ", abs(random()) % 100000 AS " + r;
    names += ", " + text_column(n) + ", " + real_column(n) + ", " + date_column(n);
    // n % 3 picks the column kind. For n = 1, 4, 7 and 10 the text is 'item r' with no number or
    // date form. For n = 2, 5 and 8 the text is r, with r as the number. For n = 3, 6 and 9 the
    // text is a date. Its date form is the same second count floored to a multiple of 86400: for r
    // = 1000 that is 1580836800, which becomes 18296 * 86400 = 1580774400.
    switch (n % 3) {
      case 1: values += ", 'item ' || " + r + ", NULL, NULL"; break;
      case 2: values += ", CAST(" + r + " AS TEXT), " + r + ", NULL"; break;
      default:
        values +=
            ", date(1577836800 + " + r + " * 3000, 'unixepoch'), NULL, (1577836800 + " + r + " * 3000) / 86400 * 86400";
    }
  }
  // The whole fill runs inside one explicit transaction.
  must(exec(db, "BEGIN"), "begin");
  must(exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                    ") INSERT INTO " + quote_identifier(kTable) + " (" + names + ") SELECT " + values +
                    " FROM (SELECT " + draws + " FROM n)"),
       "fill");
  must(exec(db, "COMMIT"), "commit");
  // Real and date shadow indexes are built for every column once all rows are in, including the
  // columns whose forms are all NULL.
  for (std::uint32_t n = 1; n <= kColumns; ++n) {
    must(exec(db, shadow_index_statement(kTable, real_column(n))), "index");
    must(exec(db, shadow_index_statement(kTable, date_column(n))), "index");
  }
}

template <class F>
double milliseconds(F&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
  const char* name;
  SelectArgs args;
};

// Each case runs invoke_select five times and prints the median, times[2]. The plain statements
// run once. The answers are compared using the fifth invoke result.
void run_cases(DbManager& manager, const CommandContext& context, const std::vector<Case>& cases) {
  std::printf("%-44s %12s %12s  %s\n", "page of 1,000 rows", "invoke (ms)", "plain (ms)", "same answer");
  for (const Case& c : cases) {
    // The results start as errors, so a case whose lambda never assigns them prints the error text
    // and not a comparison.
    Result<OrderedJson> fast = Error(ErrorKind::internal, "not run");
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(milliseconds([&] { fast = invoke_select(context, c.args); }));
    std::sort(times.begin(), times.end());
    Result<OrderedJson> plain = Error(ErrorKind::internal, "not run");
    const double plain_ms = milliseconds([&] { plain = testing::plain_select(manager, c.args); });
    // The answers count as the same only when both calls succeeded and their JSON values are
    // equal.
    const bool same = fast.ok() && plain.ok() && fast.value() == plain.value();
    std::printf("%-44s %12.1f %12.1f  %s\n", c.name, times[times.size() / 2], plain_ms,
                fast.ok() ? (same ? "yes" : "NO") : fast.error().c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main() {
  Result<DbManager> created = create_db_manager();
  if (!created) return 1;
  DbManager& manager = created.value();
  Workers workers;
  const CommandContext context{manager, nullptr, workers, {}};
  const double build_ms = milliseconds([&] { build_sheet(manager); });
  std::printf("built %d rows x %u columns in %.1f s (invoke: median of 5 runs; plain: one run)\n\n", kRows, kColumns,
              build_ms / 1000);

  std::vector<std::string> columns;
  for (std::uint32_t n = 1; n <= kColumns; ++n) columns.push_back(text_column(n));
  // Every page asks for 1,000 rows of the ten text columns, at the given offset and order.
  auto page = [&](std::uint64_t offset, OrderMap order, std::vector<Filter> filters = {}) {
    return SelectArgs{kTable, columns, offset, 1000, std::move(order), std::move(filters)};
  };
  auto search = [&](std::uint64_t offset, const char* text) {
    SelectArgs args = page(offset, {});
    args.search = text;
    return args;
  };
  // Filter values are passed as quoted SQL literals such as '99000'. Entries are picked by index
  // at the end, so reordering this list changes the second run.
  const std::vector<Case> cases = {
      {"sheet order, offset 0", page(0, {})},
      {"sheet order, offset 500,000", page(500'000, {})},
      {"by number col_2_real asc, offset 0", page(0, {{real_column(2), "asc"}})},
      {"by number col_2_real asc, offset 500,000", page(500'000, {{real_column(2), "asc"}})},
      {"by number col_2_real desc, offset 0", page(0, {{real_column(2), "desc"}})},
      {"by number col_2_real desc, offset 500,000", page(500'000, {{real_column(2), "desc"}})},
      {"by date col_3_date asc, offset 0", page(0, {{date_column(3), "asc"}})},
      {"by date col_3_date asc, offset 500,000", page(500'000, {{date_column(3), "asc"}})},
      {"by date col_3_date desc, offset 500,000", page(500'000, {{date_column(3), "desc"}})},
      {"by text col_1 asc, offset 500,000", page(500'000, {{"col_1", "asc"}})},
      {"filter col_2_real > 99000 (1%), offset 0", page(0, {}, {{real_column(2), ">", "'99000'"}})},
      {"filter col_2_real > 50000 (half), offset 0", page(0, {}, {{real_column(2), ">", "'50000'"}})},
      {"filter col_2_real > 50000 (half), offset 100,000", page(100'000, {}, {{real_column(2), ">", "'50000'"}})},
      {"filter > 50000, by number desc, offset 0",
       page(0, {{real_column(2), "desc"}}, {{real_column(2), ">", "'50000'"}})},
      {"filter col_1 LIKE '%item 7%', offset 0", page(0, {}, {{"col_1", "LIKE", "'%item 7%'"}})},
      {"filter col_1 LIKE '%item 7%', offset 10,000", page(10'000, {}, {{"col_1", "LIKE", "'%item 7%'"}})},
      {"search 'item 7' in 10 columns, offset 0", search(0, "item 7")},
      {"search '2020-03-1' in 10 columns, offset 0", search(0, "2020-03-1")},
      {"search 'no such text' in 10 columns, offset 0", search(0, "no such text")},
  };
  std::printf("No deleted rows:\n");
  run_cases(manager, context, cases);

  // Sets deleted_at on every row whose id leaves remainder 7 mod 100, one in each hundred ids.
  must(with_connection(*manager.connection, kPoisonedLockText,
                       [&](sqlite3* db) {
                         return exec(db, "UPDATE " + quote_identifier(kTable) +
                                             " SET deleted_at = 1700000000 WHERE id % 100 = 7");
                       }),
       "delete");
  std::printf("\nWith 10,000 rows deleted (1 in 100):\n");
  // Reruns sheet order at offsets 0 and 500,000, col_2_real ascending at both offsets, the half
  // filter at offsets 0 and 100,000, and the 'item 7' and 'no such text' searches.
  run_cases(manager, context, {cases[0], cases[1], cases[2], cases[3], cases[11], cases[12], cases[16], cases[18]});
  return 0;
}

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
#include "invoke/handlers.h"
#include "core/sheet_table.h"
#include "core/sql_text.h"

using namespace sheetlark;

namespace {

constexpr int kRows = 1'000'000;
constexpr std::uint32_t kColumns = 10;
const std::string kTable = "Tbench001";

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
  ConnectionGuard guard(*manager.connection);
  sqlite3* db = guard.db();
  for (std::uint32_t n = 1; n <= kColumns; ++n) must(add_column(db, kTable, text_column(n), "TEXT"), "add");
  for (std::uint32_t n = 1; n <= kColumns; ++n) must(add_column(db, kTable, real_column(n), "REAL"), "add");
  for (std::uint32_t n = 1; n <= kColumns; ++n) must(add_column(db, kTable, date_column(n), "INTEGER"), "add");
  std::string names = "ordinal", values = "i", draws = "i";
  for (std::uint32_t n = 1; n <= kColumns; ++n) {
    std::string r = "r";  // (built in two steps: GCC 12 warns falsely on "r" + string)
    r += std::to_string(n);
    draws += ", abs(random()) % 100000 AS " + r;
    names += ", " + text_column(n) + ", " + real_column(n) + ", " + date_column(n);
    switch (n % 3) {
      case 1: values += ", 'item ' || " + r + ", NULL, NULL"; break;
      case 2: values += ", CAST(" + r + " AS TEXT), " + r + ", NULL"; break;
      default:
        values += ", date(1577836800 + " + r + " * 3000, 'unixepoch'), NULL, (1577836800 + " + r +
                  " * 3000) / 86400 * 86400";
    }
  }
  must(execute(db, "BEGIN"), "begin");
  must(execute(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kRows) + ") INSERT INTO " + quote_identifier(kTable) + " (" + names +
                       ") SELECT " + values + " FROM (SELECT " + draws + " FROM n)"),
       "fill");
  must(execute(db, "COMMIT"), "commit");
  for (std::uint32_t n = 1; n <= kColumns; ++n) {
    must(create_shadow_index(db, kTable, real_column(n)), "index");
    must(create_shadow_index(db, kTable, date_column(n)), "index");
  }
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? ", " : "") + parts[i];
  return out;
}

// The plain method: the three statements as written, values pasted in.
OrderedJson plain_select(DbManager& manager, const SelectArgs& args) {
  ConnectionGuard guard(*manager.connection);
  sqlite3* db = guard.db();
  const std::string table = quote_identifier(args.table);
  std::string error;
  Statement count = prepare(db, "SELECT COUNT(*) FROM " + table + " WHERE deleted_at IS NULL;", error);
  sqlite3_step(count.get());
  OrderedJson result = OrderedJson::object();
  result["total"] = sqlite3_column_int64(count.get(), 0);

  std::vector<std::string> columns, terms, keys;
  for (const std::string& column : args.columns) columns.push_back(quote_identifier(column));
  for (const Filter& f : args.filters) terms.push_back(quote_identifier(f.column) + " " + f.op + " " + f.value);
  for (const auto& [key, direction] : args.order) keys.push_back(quote_identifier(key) + " " + direction);
  std::string sql = "SELECT id, ordinal, " + join(columns) + " FROM " + table + " WHERE ";
  for (const std::string& term : terms) sql += term + " AND ";
  sql += "deleted_at IS NULL ORDER BY " + (keys.empty() ? std::string("ordinal") : join(keys));
  if (args.limit != 0) sql += " LIMIT " + std::to_string(args.limit) + " OFFSET " + std::to_string(args.offset);
  Statement page = prepare(db, sql, error);
  OrderedJson data = OrderedJson::array(), ids = OrderedJson::array(), ordinals = OrderedJson::array();
  while (sqlite3_step(page.get()) == SQLITE_ROW) {
    ids.push_back(sqlite3_column_int64(page.get(), 0));
    OrderedJson row = OrderedJson::array();
    for (std::size_t i = 0; i < args.columns.size(); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(page.get(), static_cast<int>(i + 2)));
      row.push_back(text == nullptr ? "" : text);
    }
    data.push_back(std::move(row));
  }
  Statement numbers = prepare(db,
                              "SELECT id, ROW_NUMBER() OVER (ORDER BY ordinal ASC, id ASC) AS ordinal_id FROM " +
                                  table + " WHERE deleted_at IS NULL",
                              error);
  std::unordered_map<std::int64_t, double> wanted;
  for (const auto& id : ids) wanted.emplace(id.get<std::int64_t>(), 0.0);
  while (sqlite3_step(numbers.get()) == SQLITE_ROW) {
    if (auto it = wanted.find(sqlite3_column_int64(numbers.get(), 0)); it != wanted.end()) {
      it->second = sqlite3_column_double(numbers.get(), 1);
    }
  }
  for (const auto& id : ids) ordinals.push_back(wanted.at(id.get<std::int64_t>()));
  result["data"] = std::move(data);
  result["ids"] = std::move(ids);
  result["ordinals"] = std::move(ordinals);
  return result;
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

void run_cases(DbManager& manager, const CommandContext& context, const std::vector<Case>& cases) {
  std::printf("%-44s %12s %12s  %s\n", "page of 1,000 rows", "invoke (ms)", "plain (ms)", "same answer");
  for (const Case& c : cases) {
    Result<OrderedJson> fast = Error{""};
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(milliseconds([&] { fast = invoke_select(context, c.args); }));
    std::sort(times.begin(), times.end());
    OrderedJson plain;
    const double plain_ms = milliseconds([&] { plain = plain_select(manager, c.args); });
    const bool same = fast.ok() && fast.value() == plain;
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
  const CommandContext context{manager, nullptr, {}};
  const double build_ms = milliseconds([&] { build_sheet(manager); });
  std::printf("built %d rows x %u columns in %.1f s (invoke: median of 5 runs; plain: one run)\n\n", kRows, kColumns,
              build_ms / 1000);

  std::vector<std::string> columns;
  for (std::uint32_t n = 1; n <= kColumns; ++n) columns.push_back(text_column(n));
  auto page = [&](std::uint64_t offset, OrderMap order, std::vector<Filter> filters = {}) {
    return SelectArgs{kTable, columns, offset, 1000, std::move(order), std::move(filters)};
  };
  const std::vector<Case> cases = {
      {"sheet order, offset 0", page(0, {})},
      {"sheet order, offset 500,000", page(500'000, {})},
      {"by number col_2_real asc, offset 0", page(0, {{"col_2_real", "asc"}})},
      {"by number col_2_real asc, offset 500,000", page(500'000, {{"col_2_real", "asc"}})},
      {"by number col_2_real desc, offset 500,000", page(500'000, {{"col_2_real", "desc"}})},
      {"by text col_1 asc, offset 500,000", page(500'000, {{"col_1", "asc"}})},
      {"filter col_1 LIKE '%item 7%', offset 10,000", page(10'000, {}, {{"col_1", "LIKE", "'%item 7%'"}})},
  };
  std::printf("No deleted rows:\n");
  run_cases(manager, context, cases);

  {
    ConnectionGuard guard(*manager.connection);
    must(execute(guard.db(), "UPDATE " + quote_identifier(kTable) + " SET deleted_at = 1700000000 WHERE id % 100 = 7"),
         "delete");
  }
  std::printf("\nWith 10,000 rows deleted (1 in 100):\n");
  run_cases(manager, context, {cases[0], cases[1], cases[2], cases[3]});
  return 0;
}

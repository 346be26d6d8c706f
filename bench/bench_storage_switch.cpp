// The storage switch on a large sheet: an in-memory database holding one sheet
// of ROWS rows (default 1,000,000) with 10 text columns and their number and
// date columns, as an import makes them, moved into a database file and back
// into memory. Prints the time of each switch, the size of the file and the
// rows read back from memory afterwards, best and median over RUNS rounds.
//
//   bench_storage_switch [ROWS] [WORK_DIR] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "core/sqlite_handle.h"

using namespace sheetlark;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = "Tbench001";
constexpr int kColumns = 10;

void die(const std::string& what) {
  std::fprintf(stderr, "bench_storage_switch: %s\n", what.c_str());
  std::exit(1);
}

void fill(DbManager& manager, long rows) {
  if (Status s = create_sheet_table(manager, kTable); !s) die(s.error());
  ConnectionLock lock(*manager.connection);
  sqlite3* db = lock.db();
  const std::uint32_t widths[] = {kColumns};
  for (const SheetColumn& column : import_columns(widths)) {
    for (const std::string& sql : add_column_statements(kTable, column)) {
      if (Status s = exec(db, sql); !s) die(s.error());
    }
  }
  // Text columns of about 130 bytes a row, the first two with a number form,
  // the fourth with a date form, as column typing would give them.
  const std::string insert =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(rows) +
      ") INSERT INTO " + std::string(kTable) + " (ordinal, " + text_column(1) + ", " + real_column(1) + ", " +
      text_column(2) + ", " + real_column(2) + ", " + text_column(3) + ", " + text_column(4) + ", " + date_column(4) +
      ", " + text_column(5) + ", " + text_column(6) + ", " + text_column(7) + ", " + text_column(8) + ", " +
      text_column(9) + ", " + text_column(10) +
      ") SELECT x, x, x, printf('%.3f', x / 7.0), x / 7.0, 'row' || x, "
      "printf('2024-%02d-%02d', x % 12 + 1, x % 28 + 1), 1704067200 + x % 336 * 86400, "
      "CASE x % 10 WHEN 0 THEN 'with, comma' ELSE 'plain text ' || (x % 1000) END, "
      "'\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86' || (x % 100), hex(x), CASE x % 2 WHEN 0 THEN '' ELSE 'odd' END, "
      "'lorem ipsum dolor sit amet', CAST(x * x AS TEXT) FROM c";
  if (Status s = exec(db, insert); !s) die(s.error());
}

long live_rows(DbManager& manager) {
  ConnectionLock lock(*manager.connection);
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT count(*) FROM " + std::string(kTable) + " WHERE deleted_at IS NULL";
  if (sqlite3_prepare_v2(lock.db(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) die(sqlite3_errmsg(lock.db()));
  long n = sqlite3_step(stmt) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(stmt, 0)) : -1;
  sqlite3_finalize(stmt);
  return n;
}

template <typename F>
double timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print(const char* what, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("%-22s best %7.3f s  median %7.3f s\n", what, seconds.front(), seconds[seconds.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  Result<DbManager> created = create_db_manager();
  if (!created) die(created.error());
  DbManager manager = std::move(*created);
  const double fill_seconds = timed([&] { fill(manager, rows); });
  std::printf("sheet of %ld rows x %d columns filled in memory in %.2f s\n", rows, kColumns, fill_seconds);

  std::vector<double> to_file;
  std::vector<double> to_memory;
  std::uintmax_t size = 0;
  for (int run = 0; run < runs; ++run) {
    const fs::path file = dir / ("bench_storage_switch_" + std::to_string(run) + ".sqlite");
    fs::remove(file);
    to_file.push_back(timed([&] {
      if (Status s = switch_to_file(manager, file.string()); !s) die(s.error());
    }));
    size = fs::file_size(file);
    to_memory.push_back(timed([&] {
      if (Status s = switch_to_memory(manager); !s) die(s.error());
    }));
    if (live_rows(manager) != rows) die("rows lost in the switch");
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
  }
  std::printf("database file: %.1f MB (%ju bytes)\n", static_cast<double>(size) / 1e6, size);
  print("memory -> file", to_file);
  print("file -> memory", to_memory);
  return 0;
}

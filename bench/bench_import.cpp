// Import benchmark: generates CSV files (1,000,000 x 10 mixed UTF-8, 100,000
// x 100, 3,000,000 flight records of 5 columns; the 10-column file in
// Shift_JIS on request) and imports each into an in-memory and a file
// database, printing rows/s, MB/s, peak memory outside SQLite, how long the
// reading side alone takes, and the ratio to `sqlite3 .import` of the same
// file into a plain in-memory table, measured in the same run. The case
// "sorted-page" holds an import of the 10-column file at 500,000 rows and
// times sorted pages while the indexes of its number and date columns are
// still to be built, then again once the import has ended.
//
//   bench_import [--rows N] [--only NAME] [--dir DIR]
//
// Environment: BENCH_THREADS (PRAGMA threads), BENCH_CACHE_KIB (PRAGMA
// cache_size), BENCH_AUTOCHECKPOINT (PRAGMA wal_autocheckpoint, pages),
// BENCH_NO_MEMORY / BENCH_NO_FILE (skip one storage mode).
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "generated_csv.h"
#include "import/import_reader.h"
#include "import/import_worker.h"
#include "import/line_reader.h"
#include "invoke/handlers.h"
#include "text/encoding.h"

namespace fs = std::filesystem;
using namespace sheetlark;
using Clock = std::chrono::steady_clock;
using bench::generate_mixed;
using bench::load_average;
using bench::PeakMemory;
using bench::rss_kib;

namespace {

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Resident memory minus what SQLite holds, so the peak shows the import's
// own buffers rather than the growing database.
long outside_sqlite_kib() { return rss_kib() - static_cast<long>(sqlite3_memory_used() / 1024); }

class NullSink : public EventSink {
 public:
  void emit(const std::string& name, const OrderedJson& payload) override {
    if (name == "emit-error") std::fprintf(stderr, "import failed: %s\n", payload.dump().c_str());
    if (name == "emit-open" || name == "emit-error") done = true;
  }
  std::atomic<bool> done{false};
};

void run_sql(DbManager& db, const std::string& sql) {
  if (Status s = with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* c) { return exec(c, sql); }); !s) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
  }
}

std::int64_t count_rows(DbManager& db, const std::string& table) {
  std::int64_t rows = -1;
  (void)with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* c) -> Status {
    Result<Statement> stmt = prepare(c, "SELECT COUNT(*) FROM \"" + table + "\"");
    if (stmt && sqlite3_step(stmt->get()) == SQLITE_ROW) rows = sqlite3_column_int64(stmt->get(), 0);
    return {};
  });
  return rows;
}

// The settings under trial, applied to the connection an import runs on.
void apply_settings(DbManager& db) {
  if (const char* threads = std::getenv("BENCH_THREADS")) run_sql(db, std::string("PRAGMA threads = ") + threads);
  if (const char* cache = std::getenv("BENCH_CACHE_KIB")) run_sql(db, std::string("PRAGMA cache_size = -") + cache);
  if (const char* pages = std::getenv("BENCH_AUTOCHECKPOINT")) {
    run_sql(db, std::string("PRAGMA wal_autocheckpoint = ") + pages);
  }
}

// Flight records as airlines publish them: a header, then one line per flight
// in date order (a year spread over the file), the departure delay in minutes
// (mostly small, some early, a long tail), the route's distance in miles, and
// the two airports.
void generate_flights(const fs::path& path, long rows) {
  static const char* airports[] = {"ATL", "LAX", "ORD", "DFW", "DEN", "JFK", "SFO", "SEA", "LAS", "MCO",
                                   "EWR", "CLT", "PHX", "IAH", "MIA", "BOS", "MSP", "FLL", "DTW", "PHL"};
  constexpr int kAirports = 20;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(7);
  std::exponential_distribution<double> late(1.0 / 25.0);
  out << "FL_DATE,DEP_DELAY,DISTANCE,ORIGIN,DEST\n";
  std::string line;
  for (long r = 0; r < rows; ++r) {
    const long day = r * 365 / rows;
    const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    long rest = day;
    while (rest >= month_days[month]) rest -= month_days[month++];
    const int from = static_cast<int>(rng() % kAirports);
    const int to = (from + 1 + static_cast<int>(rng() % (kAirports - 1))) % kAirports;
    const int distance = 150 + ((from * 37 + to * 53) % 40) * 60;
    const int delay = rng() % 3 == 0 ? -static_cast<int>(rng() % 15) : static_cast<int>(late(rng));
    char buf[96];
    std::snprintf(buf, sizeof buf, "2023-%02d-%02ld,%d,%d,%s,%s\n", month + 1, rest + 1, delay, distance,
                  airports[from], airports[to]);
    out << buf;
  }
}

struct Measured {
  double seconds;
  long peak_kib;
};

double sqlite_cli_import(const fs::path& file) {
  const auto start = Clock::now();
  const std::string command = "sqlite3 :memory: \".import --csv '" + file.string() + "' plain\" >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  return seconds_since(start);
}

Measured reading_only(const fs::path& file) {
  malloc_trim(0);
  PeakMemory memory(outside_sqlite_kib);
  const long before = rss_kib();
  const auto start = Clock::now();
  ImportState state;
  long rows = 0;
  ImportReader reader(state, [&](ImportBatch& batch) {
    rows += static_cast<long>(batch.rows.size());
    return true;
  });
  std::ifstream in(file, std::ios::binary);
  LineReader lines;
  (void)lines.read(in, [&](std::string_view line, LineBreak kind) { return reader.import_line(line, kind); });
  reader.finish({});
  const double seconds = seconds_since(start);
  return {seconds, memory.finish() - before};
}

void remove_database(const fs::path& database) {
  fs::remove(database);
  fs::remove(database.string() + "-wal");
  fs::remove(database.string() + "-shm");
}

Measured our_import(const fs::path& file, const fs::path& database) {
  Result<DbManager> db = create_db_manager();
  if (!database.empty()) {
    remove_database(database);
    if (Status s = switch_to_file(*db, database.string()); !s) std::fprintf(stderr, "%s\n", s.error().c_str());
  }
  apply_settings(*db);
  auto sink = std::make_shared<NullSink>();
  malloc_trim(0);  // so the peak below is not the previous run's freed heap
  PeakMemory memory(outside_sqlite_kib);
  const auto start = Clock::now();
  run_import(*db, sink, "Tbench", file.string());
  const double seconds = seconds_since(start);
  const long peak = memory.finish();
  if (!database.empty()) remove_database(database);
  return {seconds, peak};
}

void report(const char* name, const fs::path& file, long rows, const fs::path& scratch) {
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  std::printf("%s: %ld rows, %.0f MB (load average before: %s)\n", name, rows, mb, load_average().c_str());
  std::fflush(stdout);
  const double cli = sqlite_cli_import(file);
  const Measured reading = reading_only(file);
  const Measured memory = std::getenv("BENCH_NO_MEMORY") ? Measured{1, 0} : our_import(file, {});
  const Measured on_file = std::getenv("BENCH_NO_FILE") ? Measured{1, 0} : our_import(file, scratch / "bench.sqlite");
  std::printf("  sqlite3 .import (plain table, memory): %7.2f s\n", cli);
  std::printf("  reading side alone (decode, split, forms): %7.2f s  %8.0f MB/s  memory it added %6.1f MiB\n",
              reading.seconds, mb / reading.seconds, reading.peak_kib / 1024.0);
  std::printf("  import into memory: %7.2f s  %9.0f rows/s  %6.1f MB/s  peak outside SQLite %6.1f MiB  ratio %.2fx\n",
              memory.seconds, rows / memory.seconds, mb / memory.seconds, memory.peak_kib / 1024.0,
              memory.seconds / cli);
  std::printf("  import into a file:  %7.2f s  %9.0f rows/s  %6.1f MB/s  peak outside SQLite %6.1f MiB  ratio %.2fx\n",
              on_file.seconds, rows / on_file.seconds, mb / on_file.seconds, on_file.peak_kib / 1024.0,
              on_file.seconds / cli);
  std::printf("  (load average after: %s)\n", load_average().c_str());
  std::fflush(stdout);
}

// Milliseconds of one invoke_select of a 1,000-row page in the given order,
// the median of three.
double sorted_page_ms(DbManager& db, const std::string& table, std::uint64_t offset, const std::string& key,
                      const char* direction) {
  Workers workers;
  const CommandContext context{db, nullptr, workers, {}};
  SelectArgs args{table, {}, offset, 1000, {{key, direction}}, {}};
  for (std::uint32_t n = 1; n <= 10; ++n) args.columns.push_back(text_column(n));
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    Result<OrderedJson> page = invoke_select(context, args);
    times.push_back(seconds_since(start) * 1000);
    if (!page) std::fprintf(stderr, "page failed: %s\n", page.error().c_str());
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

void print_sorted_pages(DbManager& db, const std::string& table, std::int64_t rows) {
  const struct {
    const char* label;
    std::string key;
  } keys[] = {
      {"col_2_real (random numbers)", real_column(2)},
      {"col_3_date (random dates)", date_column(3)},
      {"col_1_real (ascending numbers)", real_column(1)},
  };
  for (const auto& k : keys) {
    for (const char* direction : {"asc", "desc"}) {
      std::printf("    %-32s %-4s offset 0: %7.1f ms   offset %lld: %7.1f ms\n", k.label, direction,
                  sorted_page_ms(db, table, 0, k.key, direction), static_cast<long long>(rows / 2),
                  sorted_page_ms(db, table, static_cast<std::uint64_t>(rows / 2), k.key, direction));
    }
  }
  std::fflush(stdout);
}

// Feeds the first `hold_at` lines of `file` through a FIFO, waits until the
// import has committed them, times sorted pages, then lets the rest through
// and times them again on the finished sheet.
void sorted_pages_while_loading(const fs::path& file, long hold_at, const fs::path& scratch) {
  std::printf("sorted-page: pages of 1,000 rows while an import of %s stands at %ld rows (load average: %s)\n",
              file.filename().c_str(), hold_at, load_average().c_str());
  const fs::path fifo = scratch / "sorted-page.fifo";
  fs::remove(fifo);
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    std::perror("mkfifo");
    return;
  }
  Result<DbManager> db = create_db_manager();
  apply_settings(*db);
  auto sink = std::make_shared<NullSink>();
  std::thread import([&] { run_import(*db, sink, "Tbench", fifo.string()); });
  std::atomic<bool> go_on{false};
  std::thread feed([&] {
    std::ifstream in(file, std::ios::binary);
    std::ofstream out(fifo, std::ios::binary);
    std::string line;
    for (long n = 0; std::getline(in, line); ++n) {
      if (n == hold_at) {
        out.flush();
        while (!go_on) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      out << line << '\n';
    }
  });
  while (count_rows(*db, "Tbench") < hold_at) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::printf("  while loading:\n");
  print_sorted_pages(*db, "Tbench", hold_at);
  go_on = true;
  feed.join();
  import.join();
  fs::remove(fifo);
  const std::int64_t rows = count_rows(*db, "Tbench");
  std::printf("  after the import (%lld rows, every index built):\n", static_cast<long long>(rows));
  print_sorted_pages(*db, "Tbench", rows);
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  std::string only;
  fs::path dir = fs::temp_directory_path() / "sheetlark-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--rows") rows = std::atol(argv[i + 1]);
    if (flag == "--only") only = argv[i + 1];
    if (flag == "--dir") dir = argv[i + 1];
  }
  fs::create_directories(dir);
  const struct {
    const char* name;
    long rows;
    int columns;
    bool shift_jis;
    bool by_default;
  } files[] = {
      {"utf8-10col", rows, 10, false, true},
      {"utf8-100col", rows / 10, 100, false, true},
      {"flights-5col", rows * 3, 5, false, true},
      {"sjis-10col", rows, 10, true, false},
  };
  auto path_of = [&](const auto& f) { return dir / (std::string(f.name) + "-" + std::to_string(f.rows) + ".csv"); };
  auto make = [&](const auto& f) {
    const fs::path path = path_of(f);
    if (fs::exists(path)) return path;
    if (f.columns == 5) {
      generate_flights(path, f.rows);
    } else {
      generate_mixed(path, f.rows, f.columns, f.shift_jis);
    }
    return path;
  };
  for (const auto& f : files) {
    if (only.empty() ? !f.by_default : only != f.name) continue;
    report(f.name, make(f), f.rows, dir);
  }
  if (only.empty() || only == "sorted-page") sorted_pages_while_loading(make(files[0]), rows / 2, dir);
}

// The figures of a sheet of ten million rows, in one command: generates a
// 10,000,000-line, 10-column file of Japanese and English words, numbers and
// dates (and a tenth of it) under the temporary folder, imports it into a
// database file the way the program does after a switch to file mode, and
// times every page request a user makes on it, each beside a reference
// measured in the same run (`sqlite3 .import` of the same file, the plain
// statement the request stands for) and beside the figures measured before
// this work, with the machine's load. Wall times on a shared machine are
// noisy: CPU seconds are printed beside them.
//
//   bench_ten_million [--rows N] [--dir DIR] [--only import|memory|pages|sorts] [--no-plain]
//
// --only pages and --only sorts reuse the database file an earlier run left;
// sorts leaves out the searches (their index takes long to build).
// --no-plain leaves out the plain statements that take tens of seconds each
// (search counts, text sorts deep down).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "core/sql_text.h"
#include "generated_csv.h"
#include "import/import_worker.h"
#include "invoke/handlers.h"
#include "query/search_index.h"
#include "query/sheet_facts.h"
#include "support/plain_select.h"

namespace fs = std::filesystem;
using namespace sheetlark;
using bench::load_average;
using bench::PeakMemory;
using bench::rss_kib;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double cpu_seconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

struct Timed {
  double wall = 0;
  double cpu = 0;
};

// Runs a shell command; its wall time and the CPU time of its processes.
Timed run_command(const std::string& command) {
  const double cpu_before = cpu_seconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return {seconds_since(start), cpu_seconds(RUSAGE_CHILDREN) - cpu_before};
}

template <class F>
Timed timed(F&& run) {
  const double cpu_before = cpu_seconds(RUSAGE_SELF);
  const auto start = Clock::now();
  run();
  return {seconds_since(start), cpu_seconds(RUSAGE_SELF) - cpu_before};
}

std::uintmax_t database_bytes(const fs::path& database) {
  std::uintmax_t bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(database.string() + suffix, ec);
    if (!ec) bytes += size;
  }
  return bytes;
}

void remove_database(const fs::path& database) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(database.string() + suffix);
}

// Notes when the first rows were committed and when the sheet was complete.
class TimingSink : public EventSink {
 public:
  explicit TimingSink(Clock::time_point start) : start_(start) {}
  void emit(const std::string& name, const OrderedJson& payload) override {
    if (name == kFirstEvent && first < 0) first = seconds_since(start_);
    if (name == kErrorEvent) std::fprintf(stderr, "import failed: %s\n", payload.dump().c_str());
  }
  std::atomic<double> first{-1};

 private:
  Clock::time_point start_;
};

struct ImportFigures {
  Timed time;
  double first_rows = 0;
  long peak_kib = 0;
};

ImportFigures import_file(DbManager& manager, const std::string& table, const fs::path& csv) {
  PeakMemory memory;
  const auto start = Clock::now();
  auto sink = std::make_shared<TimingSink>(start);
  ImportFigures figures;
  figures.time = timed([&] { run_import(manager, sink, table, csv.string()); });
  figures.first_rows = sink->first;
  figures.peak_kib = memory.finish();
  return figures;
}

void print_rule() { std::printf("%s\n", std::string(118, '-').c_str()); }

void print_header(const char* title) {
  std::printf("\n%s (load average %s)\n", title, load_average().c_str());
  print_rule();
  std::printf("%-46s %-22s %-24s %-12s %s\n", "work", "before this work", "now", "reference", "goal");
  print_rule();
}

std::string figure(const Timed& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f s (cpu %.1f)", t.wall, t.cpu);
  return buf;
}

// Section 1: the big file into a database file, as after a switch to file mode.
std::unique_ptr<DbManager> import_into_file(const fs::path& csv, const fs::path& dir, const std::string& table) {
  const fs::path reference = dir / "reference.sqlite";
  const fs::path database = dir / "sheet.sqlite";
  remove_database(reference);
  remove_database(database);
  print_header("Import into a file-mode database");
  const Timed cli = run_command("sqlite3 '" + reference.string() + "' \".import --csv '" + csv.string() +
                                "' plain\" >/dev/null 2>&1");
  const std::uintmax_t cli_bytes = database_bytes(reference);
  remove_database(reference);

  auto manager = std::make_unique<DbManager>(std::move(*create_db_manager()));
  if (Status s = switch_to_file(*manager, database.string()); !s) {
    std::fprintf(stderr, "switch: %s\n", s.error().c_str());
    std::exit(1);
  }
  const ImportFigures ours = import_file(*manager, table, csv);
  char now[160];
  std::snprintf(now, sizeof now, "%s = %.1fx", figure(ours.time).c_str(), ours.time.wall / cli.wall);
  std::printf("%-46s %-22s %-24s %-12s %s\n", "import, 10 columns", "222 s = 10.6x", now,
              (std::to_string(static_cast<int>(cli.wall + 0.5)) + " s").c_str(), "<= 4x");
  std::printf("%-46s %-22s cpu %.1f s against sqlite3's %.1f s = %.1fx\n", "  the same in CPU time", "", ours.time.cpu,
              cli.cpu, ours.time.cpu / cli.cpu);
  std::printf("%-46s %-22s %.2f s\n", "  first rows", "0.5 s", ours.first_rows);
  std::printf("%-46s %-22s %.0f MB %-14s %s\n", "  peak resident memory", "677 MB", ours.peak_kib / 1024.0, "",
              "< 1 GB");
  std::printf("%-46s %-22s %.2f GB %-13s sqlite3's: %.2f GB\n", "  database file", "4.4 GB",
              static_cast<double>(database_bytes(database)) / 1e9, "", static_cast<double>(cli_bytes) / 1e9);
  // As the program does once a sheet is loaded, in short holdings.
  const Timed learnt = timed([&] { learn_sheet_order(*manager->connection, table, {}); });
  std::printf("%-46s %-22s %s\n", "  then its count and order learnt", "-", figure(learnt).c_str());
  std::fflush(stdout);
  return manager;
}

// Section 2: a tenth of the file into memory.
void import_into_memory(const fs::path& csv, long rows) {
  print_header("Import into memory");
  const Timed cli = run_command("sqlite3 :memory: \".import --csv '" + csv.string() + "' plain\" >/dev/null 2>&1");
  DbManager manager = std::move(*create_db_manager());
  const ImportFigures ours = import_file(manager, "Tmemory", csv);
  char label[64], now[160], reference[32];
  std::snprintf(label, sizeof label, "import %ld x 10 into memory", rows);
  std::snprintf(now, sizeof now, "%s = %.1fx", figure(ours.time).c_str(), ours.time.wall / cli.wall);
  std::snprintf(reference, sizeof reference, "%.1f s", cli.wall);
  std::printf("%-46s %-22s %-24s %-12s %s\n", label, "11.8 s = 4.2x", now, reference, "<= 3.5x");
  std::printf("%-46s %-22s cpu %.1f s against sqlite3's %.1f s = %.1fx\n", "  the same in CPU time", "", ours.time.cpu,
              cli.cpu, ours.time.cpu / cli.cpu);
  std::fflush(stdout);
}

// Section 3: pages on the imported sheet, as the sheet view asks for them.

struct Timing {
  double first_ms = 0;   // the first request of its kind on the sheet as it stands
  double median_ms = 0;  // the median of the three after it
};

Timing time_select(const CommandContext& context, const SelectArgs& args, Result<OrderedJson>* answer = nullptr) {
  Timing t;
  std::vector<double> later;
  for (int i = 0; i < 4; ++i) {
    Result<OrderedJson> result = Error(ErrorKind::internal, "not run");
    const double ms = timed([&] { result = invoke_select(context, args); }).wall * 1000;
    if (!result) std::fprintf(stderr, "page failed: %s\n", result.error().c_str());
    if (i == 0) {
      t.first_ms = ms;
      if (answer != nullptr) *answer = result;
    } else {
      later.push_back(ms);
    }
  }
  std::sort(later.begin(), later.end());
  t.median_ms = later[1];
  return t;
}

std::string ms_text(double ms) {
  char buf[32];
  if (ms >= 1000) {
    std::snprintf(buf, sizeof buf, "%.2f s", ms / 1000);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f ms", ms);
  }
  return buf;
}

// The plain statements the request stands for, timed once, and whether they
// answered what the request answered.
std::string plain_reference(DbManager& manager, const SelectArgs& args, const Result<OrderedJson>& ours, bool run) {
  if (!run) return "(not run)";
  Result<OrderedJson> plain = Error(ErrorKind::internal, "not run");
  const double ms = timed([&] { plain = testing::plain_select(manager, args); }).wall * 1000;
  if (!plain) return "failed: " + plain.error();
  OrderedJson mine = ours ? ours.value() : OrderedJson();
  if (mine.is_object() && mine["matched"].is_null()) mine["matched"] = plain.value()["matched"];
  return ms_text(ms) + (mine == plain.value() ? " same" : " DIFFERENT");
}

void print_page_row(const char* work, const char* before, const Timing& t, const std::string& reference,
                    const char* goal) {
  const std::string now = ms_text(t.first_ms) + " first, " + ms_text(t.median_ms) + " after";
  std::printf("%-46s %-22s %-24s %-12s %s\n", work, before, now.c_str(), reference.c_str(), goal);
  std::fflush(stdout);
}

// One request timed and printed beside its plain statement.
void page_row(DbManager& manager, const CommandContext& context, bool plain, const char* work, const char* before,
              const SelectArgs& args, const char* goal) {
  Result<OrderedJson> answer = Error(ErrorKind::internal, "not run");
  const Timing t = time_select(context, args, &answer);
  print_page_row(work, before, t, plain_reference(manager, args, answer, plain), goal);
}

// Sends emit-count events to the waiting bench.
class CountSink : public EventSink {
 public:
  void emit(const std::string& name, const OrderedJson& payload) override {
    if (name != kCountEvent) return;
    std::lock_guard lock(mutex_);
    if (first_ms < 0) first_ms = seconds_since(start) * 1000;
    if (payload["done"] == true) {
      done_ms = seconds_since(start) * 1000;
      matched = payload["matched"].get<std::int64_t>();
      changed.notify_all();
    }
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed.wait(lock, [&] { return done_ms >= 0; });
  }
  Clock::time_point start = Clock::now();
  double first_ms = -1, done_ms = -1;
  std::int64_t matched = -1;

 private:
  std::mutex mutex_;
  std::condition_variable changed;
};

void search_row(DbManager& manager, Workers& workers, const std::shared_ptr<SearchIndexes>& indexes,
                const SelectArgs& page, const char* work, const char* before, bool plain) {
  auto sink = std::make_shared<CountSink>();
  CommandContext context{manager, sink, workers, {}};
  context.search_indexes = indexes;
  SelectArgs later = page;
  later.count_later = true;
  Result<OrderedJson> answer = Error(ErrorKind::internal, "not run");
  const Timing t = time_select(context, later, &answer);
  print_page_row(work, before, t, plain_reference(manager, page, answer, plain), "page < 1 s");
  if (answer && answer.value()["matched"].is_null()) {
    sink->start = Clock::now();
    (void)invoke_count(context, CountArgs{page.table, page.columns, page.filters, page.search});
    sink->wait();
    char counted[160];
    std::snprintf(counted, sizeof counted, "%s, first %s (%lld rows)", ms_text(sink->done_ms).c_str(),
                  ms_text(sink->first_ms).c_str(), static_cast<long long>(sink->matched));
    std::printf("%-46s %-22s %-37s %s\n", "  its count, growing on a worker", "(with the page)", counted,
                "< 2 s or growing");
  } else if (answer) {
    std::printf("%-46s %-22s %lld rows, told by the page\n", "  its count", "(with the page)",
                static_cast<long long>(answer.value()["matched"].get<std::int64_t>()));
  }
  std::fflush(stdout);
}

bool index_exists(DbManager& manager, const std::string& name) {
  bool found = false;
  (void)with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
    Result<Statement> stmt = prepare(db, "SELECT 1 FROM sqlite_schema WHERE name = ?1");
    if (!stmt) return stmt.failure();
    sqlite3_bind_text(stmt->get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(stmt->get()) == SQLITE_ROW;
    return {};
  });
  return found;
}

// Searches: the first one on the sheet starts its search index on a worker
// (as the program does), so the pages and counts right after it share the
// machine with that build.
void search_rows(DbManager& manager, Workers& workers, const std::string& table,
                 const std::vector<std::string>& columns, bool plain) {
  auto page = [&](std::uint64_t offset, OrderMap order) {
    return SelectArgs{table, columns, offset, 1000, std::move(order), {}};
  };
  auto indexes = std::make_shared<SearchIndexes>();
  const auto index_start = Clock::now();
  SelectArgs frequent = page(0, {});
  frequent.search = "東京都";
  SelectArgs absent = page(0, {});
  absent.search = "該当しない文字";
  SelectArgs rare = page(0, {});
  rare.search = "999999";  // some twenty line numbers
  search_row(manager, workers, indexes, frequent, "search in 10 columns, a frequent text", "8.4-9.1 s", plain);
  search_row(manager, workers, indexes, absent, "search in 10 columns, an absent text", "8.9-9.6 s", plain);
  while (!indexes->ready(table) && indexes->building(table) && seconds_since(index_start) < 3600) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::uintmax_t index_bytes = 0;
  for (const auto& file : fs::directory_iterator(fs::temp_directory_path())) {
    if (file.path().filename().string().starts_with("sheetlark-search-")) index_bytes += file.file_size();
  }
  std::printf("%-46s %-22s %s: %.1f s from the first search, %.2f GB in the temporary folder\n",
              "  its search index built", "-", indexes->ready(table) ? "ready" : "NOT BUILT",
              seconds_since(index_start), static_cast<double>(index_bytes) / 1e9);
  search_row(manager, workers, indexes, frequent, "search, a frequent text, with the index", "8.4-9.1 s", plain);
  search_row(manager, workers, indexes, absent, "search, an absent text, with the index", "8.9-9.6 s", plain);
  search_row(manager, workers, indexes, rare, "search, a rare text, with the index", "-", plain);
}

void text_sort_rows(DbManager& manager, const CommandContext& context, const std::string& table,
                    const std::vector<std::string>& columns, const fs::path& database, std::uint64_t middle,
                    bool plain) {
  auto page = [&](std::uint64_t offset, OrderMap order) {
    return SelectArgs{table, columns, offset, 1000, std::move(order), {}};
  };
  auto row = [&](const char* work, const char* before, const SelectArgs& args, const char* goal) {
    page_row(manager, context, plain, work, before, args, goal);
  };

  // A text sort: the first page asks for the column's index, built on a
  // second connection once the database is quiet.
  const std::string text_key = text_column(4);
  const std::string index = shadow_index_name(table, text_key);
  if (index_exists(manager, index)) {
    // Left by an earlier run on this database: the first page is timed without it.
    (void)with_connection(*manager.connection, kPoisonedLockText,
                          [&](sqlite3* db) { return exec(db, "DROP INDEX " + quote_identifier(index)); });
    std::printf("(dropped %s, left by an earlier run)\n", index.c_str());
  }
  const std::uintmax_t size_before = database_bytes(database);
  // The reference: the page's entries alone, by the database's bounded sort
  // (a one-pass selection in our own code measured no faster: the pass over
  // the table is the cost), after a pass that brings the table into the cache
  // for both.
  const std::string t = quote_identifier(table), k = quote_identifier(text_key);
  auto run_statement = [&](const std::string& sql) {
    (void)with_connection(*manager.connection, kPoisonedLockText, [&](sqlite3* db) -> Status {
      Result<Statement> stmt = prepare(db, sql);
      if (!stmt) return stmt.failure();
      while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
      }
      return {};
    });
  };
  run_statement("SELECT count(" + k + ") FROM " + t);
  const Timed sorted_by_database =
      timed([&] { run_statement("SELECT id, " + k + " FROM " + t + " ORDER BY " + k + ", id LIMIT 1000"); });
  Result<OrderedJson> first_answer = Error(ErrorKind::internal, "not run");
  const Timed first = timed([&] { first_answer = invoke_select(context, page(0, {{text_key, "asc"}})); });
  const double first_ms = first.wall * 1000;
  std::printf("%-46s %-22s %-24s %s\n", "  (its entries by the database's bounded sort)", "",
              (figure(sorted_by_database) + ", ours " + figure(first)).c_str(), "(both after a pass over the table)");
  const auto build_start = Clock::now();
  while (!index_exists(manager, index) && seconds_since(build_start) < 1800) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  const double build_s = seconds_since(build_start);
  const std::uintmax_t size_after = database_bytes(database);
  std::printf("%-46s %-22s %-24s %-12s %s\n", "sorted by a text column, first page", "2.1 s",
              (ms_text(first_ms) + " (no index yet)").c_str(),
              plain_reference(manager, page(0, {{text_key, "asc"}}), first_answer, plain).c_str(), "< 1 s");
  std::printf("%-46s %-22s %.1f s in the background, +%.2f GB to the file\n", "  its index built", "-", build_s,
              (static_cast<double>(size_after) - static_cast<double>(size_before)) / 1e9);
  row("sorted by a text column, offset half way", "over 30 s", page(middle, {{text_key, "asc"}}), "< 100 ms");
  row("sorted by a text column, offset 0, indexed", "2.1 s", page(0, {{text_key, "asc"}}), "< 100 ms");
}

void pages(DbManager& manager, const std::string& table, const fs::path& database, long rows, bool plain,
           bool searches) {
  print_header("Pages of 1,000 rows (first request on the sheet as it stands, then the median of three)");
  Workers workers;
  const CommandContext context{manager, nullptr, workers, {}};
  std::vector<std::string> columns;
  for (std::uint32_t n = 1; n <= 10; ++n) columns.push_back(text_column(n));
  const std::uint64_t middle = static_cast<std::uint64_t>(rows / 2);
  auto page = [&](std::uint64_t offset, OrderMap order, std::vector<Filter> filters = {}) {
    return SelectArgs{table, columns, offset, 1000, std::move(order), std::move(filters)};
  };
  auto row = [&](const char* work, const char* before, const SelectArgs& args, const char* goal) {
    page_row(manager, context, plain, work, before, args, goal);
  };
  row("sheet order, offset 0", "111 ms", page(0, {}), "< 50 ms");
  row("sheet order, offset half way", "239-244 ms", page(middle, {}), "< 50 ms");
  row("sorted by a number, offset half way", "582 ms", page(middle, {{real_column(2), "asc"}}), "< 100 ms");
  row("sorted by a number descending, half way", "-", page(middle, {{real_column(2), "desc"}}), "< 100 ms");
  row("sorted by a date, offset 0", "177 ms", page(0, {{date_column(3), "asc"}}), "< 100 ms");
  row("より大きい keeping half the rows", "283 ms", page(0, {}, {{real_column(2), ">", "'50000'"}}), "< 100 ms");

  if (searches) search_rows(manager, workers, table, columns, plain);
  text_sort_rows(manager, context, table, columns, database, middle, plain);
  std::printf("(load average after: %s)\n", load_average().c_str());
  std::fflush(stdout);
}

// Opens a database file left by an earlier run, as the program would after a
// switch to it, without copying anything over it.
std::unique_ptr<DbManager> reopen(const fs::path& database) {
  Result<SqliteDb> opened = open_database(database.string());
  if (!opened) return nullptr;
  auto manager = std::make_unique<DbManager>(DbManager{std::make_shared<SharedConnection>(std::move(*opened))});
  (void)with_connection(*manager->connection, kPoisonedLockText, [](sqlite3* db) {
    return exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;");
  });
  return manager;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 10'000'000;
  fs::path dir = fs::temp_directory_path() / "sheetlark-bench";
  std::string only;
  bool plain = true;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--rows" && i + 1 < argc) rows = std::atol(argv[++i]);
    if (flag == "--dir" && i + 1 < argc) dir = argv[++i];
    if (flag == "--only" && i + 1 < argc) only = argv[++i];
    if (flag == "--no-plain") plain = false;
  }
  fs::create_directories(dir);
  std::printf("generating (or reusing) the files under %s (load average %s)\n", dir.c_str(), load_average().c_str());
  std::fflush(stdout);
  const fs::path big = bench::mixed_file(dir, rows, 10);
  const fs::path small = bench::mixed_file(dir, rows / 10, 10);
  std::printf("%s: %.2f GB; %s: %.2f GB\n", big.filename().c_str(), static_cast<double>(fs::file_size(big)) / 1e9,
              small.filename().c_str(), static_cast<double>(fs::file_size(small)) / 1e9);

  const fs::path database = dir / "sheet.sqlite";
  std::unique_ptr<DbManager> sheet;
  const bool reuse = only == "pages" || only == "sorts";
  if (reuse && fs::exists(database)) {
    sheet = reopen(database);
    std::printf("reusing %s\n", database.c_str());
  } else if (only.empty() || only == "import" || reuse) {
    sheet = import_into_file(big, dir, "Tbig");
  }
  if (sheet && (only.empty() || reuse)) pages(*sheet, "Tbig", database, rows, plain, only != "sorts");
  sheet.reset();
  if (only.empty() || only == "memory") import_into_memory(small, rows / 10);
  return 0;
}

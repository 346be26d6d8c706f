// Import benchmark: generates CSV files (1,000,000 x 10 mixed UTF-8, the same
// in Shift_JIS, 100,000 x 100) and imports each into an in-memory and a file
// database, printing rows/s, MB/s, peak memory outside SQLite, how long the
// reading side alone takes, and the ratio to `sqlite3 .import` of the same
// file into a plain in-memory table, measured in the same run.
//
//   bench_import [--rows N] [--only NAME] [--dir DIR]
#include <sqlite3.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "core/db_manager.h"
#include "import/import_reader.h"
#include "import/import_worker.h"
#include "import/line_reader.h"
#include "text/encoding.h"

namespace fs = std::filesystem;
using namespace sheetlark;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long rss_kib() {
  std::ifstream status("/proc/self/statm");
  long pages = 0, resident = 0;
  status >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Samples resident memory minus what SQLite holds, so the figure shows the
// import's own buffers rather than the growing database.
class MemorySampler {
 public:
  MemorySampler() : thread_([this] {
      while (!stop_) {
        const long outside = rss_kib() - static_cast<long>(sqlite3_memory_used() / 1024);
        if (outside > peak_) peak_ = outside;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }) {}
  ~MemorySampler() { finish(); }
  long finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

// With BENCH_DROP_SHADOW_INDEXES set, the number and date indexes are dropped
// after the first batch (the sink runs on the worker while it holds the
// lock), to show what keeping them up to date costs. Measurement only.
class NullSink : public EventSink {
 public:
  explicit NullSink(const SharedConnection* shared = nullptr) : shared_(shared) {}
  void emit(const std::string& name, const OrderedJson& payload) override {
    const ConnectionLock* holding = shared_ != nullptr ? ConnectionLock::held_here(*shared_) : nullptr;
    if (name == "emit-first" && holding != nullptr && std::getenv("BENCH_DROP_SHADOW_INDEXES")) {
      sqlite3* db_ = holding->db();
      std::string drops;
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'index_%'", -1, &stmt, nullptr);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        drops += "DROP INDEX \"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "\";";
      }
      sqlite3_finalize(stmt);
      (void)exec(db_, drops);
    }
    if (name == "emit-error") std::fprintf(stderr, "import failed: %s\n", payload.dump().c_str());
    if (name == "emit-open" || name == "emit-error") done = true;
  }
  std::atomic<bool> done{false};

 private:
  const SharedConnection* shared_;
};

void run_sql(DbManager& db, const std::string& sql) {
  if (Status s = with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* c) { return exec(c, sql); }); !s) {
    std::fprintf(stderr, "%s\n", s.error().c_str());
  }
}

std::string mixed_cell(std::mt19937& rng, int column, long row) {
  static const char* words[] = {"東京都", "大阪府", "株式会社サンプル", "apple", "banana", "データ", "テスト",
                                "北海道札幌市", "cherry", "営業部"};
  switch (column % 5) {
    case 0: return std::to_string(row + 1);
    case 1: return std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
    case 2: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "20%02u-%02u-%02u %02u:%02u:%02u", rng() % 30, rng() % 12 + 1, rng() % 28 + 1,
                    rng() % 24, rng() % 60, rng() % 60);
      return buf;
    }
    case 3: return words[rng() % 10];
    default: return "\"" + std::string(words[rng() % 10]) + ", " + words[rng() % 10] + "\"";
  }
}

void generate(const fs::path& path, long rows, int columns, bool shift_jis) {
  if (fs::exists(path)) return;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(42);
  std::string line, encoded;
  for (long r = 0; r < rows; ++r) {
    line.clear();
    for (int c = 0; c < columns; ++c) {
      if (c) line += ',';
      line += mixed_cell(rng, c, r);
    }
    line += "\r\n";
    if (shift_jis) {
      encoded.clear();
      encode_shift_jis(line, encoded);
      out << encoded;
    } else {
      out << line;
    }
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
  MemorySampler memory;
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

Measured our_import(const fs::path& file, const fs::path& database) {
  Result<DbManager> db = create_db_manager();
  if (const char* page = std::getenv("BENCH_PAGE_SIZE")) {
    run_sql(*db, std::string("PRAGMA page_size = ") + page);
  }
  if (!database.empty()) {
    fs::remove(database);
    fs::remove(database.string() + "-wal");
    fs::remove(database.string() + "-shm");
    if (Status s = switch_to_file(*db, database.string()); !s) std::fprintf(stderr, "%s\n", s.error().c_str());
    if (const char* pages = std::getenv("BENCH_WAL_CHECKPOINT")) {
      run_sql(*db, std::string("PRAGMA wal_autocheckpoint = ") + pages);
    }
    if (const char* cache = std::getenv("BENCH_CACHE_KIB")) {
      run_sql(*db, std::string("PRAGMA cache_size = -") + cache);
    }
  }
  if (std::getenv("BENCH_JOURNAL_OFF")) run_sql(*db, "PRAGMA journal_mode = OFF");
  auto sink = std::make_shared<NullSink>(db->connection.get());
  malloc_trim(0);  // so the peak below is not the previous run's freed heap
  MemorySampler memory;
  const auto start = Clock::now();
  run_import(*db, sink, "Tbench", file.string());
  const double seconds = seconds_since(start);
  return {seconds, memory.finish()};
}

void report(const char* name, const fs::path& file, long rows, const fs::path& scratch) {
  const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
  const double cli = sqlite_cli_import(file);
  const Measured reading = reading_only(file);
  const Measured memory = std::getenv("BENCH_NO_MEMORY") ? Measured{1, 0} : our_import(file, {});
  const Measured on_file = std::getenv("BENCH_NO_FILE") ? Measured{1, 0} : our_import(file, scratch / "bench.sqlite");
  std::printf("%s: %ld rows, %.0f MB\n", name, rows, mb);
  std::printf("  sqlite3 .import (plain table, memory): %7.2f s\n", cli);
  std::printf("  reading side alone (decode, split, forms): %7.2f s  %8.0f MB/s  memory it added %6.1f MiB\n",
              reading.seconds, mb / reading.seconds, reading.peak_kib / 1024.0);
  std::printf("  import into memory: %7.2f s  %9.0f rows/s  %6.1f MB/s  peak outside SQLite %6.1f MiB  ratio %.2fx\n",
              memory.seconds, rows / memory.seconds, mb / memory.seconds, memory.peak_kib / 1024.0,
              memory.seconds / cli);
  std::printf("  import into a file:  %7.2f s  %9.0f rows/s  %6.1f MB/s  peak outside SQLite %6.1f MiB  ratio %.2fx\n",
              on_file.seconds, rows / on_file.seconds, mb / on_file.seconds, on_file.peak_kib / 1024.0,
              on_file.seconds / cli);
  std::fflush(stdout);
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
  const long wide_rows = rows / 10;
  const struct {
    const char* name;
    long rows;
    int columns;
    bool shift_jis;
  } files[] = {
      {"utf8-10col", rows, 10, false},
      {"sjis-10col", rows, 10, true},
      {"utf8-100col", wide_rows, 100, false},
  };
  for (const auto& f : files) {
    if (!only.empty() && only != f.name) continue;
    const fs::path path = dir / (std::string(f.name) + "-" + std::to_string(f.rows) + ".csv");
    generate(path, f.rows, f.columns, f.shift_jis);
    report(f.name, path, f.rows, dir);
  }
}

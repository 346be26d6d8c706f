// Export of a large sheet against the sqlite3 shell writing the same rows.
//
// Builds a sheet table of ROWS rows (default 1,000,000) with 10 text columns
// in a database file, then writes it to CSV several times, alternating between
// our export (run in a child process, like the shell, so peak memory is its
// own) and `sqlite3 -csv` with the export's own SELECT. Prints the best and
// median times, rows/s, MB/s, peak RSS and the ratio to the shell.
//
//   bench_export [ROWS] [WORK_DIR] [RUNS]
//   bench_export --export-only DB TABLE OUT QUOTE_ALL ENCODING   (child mode)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db_manager.h"
#include "core/sheet_layout.h"
#include "export/export_worker.h"

using namespace sheetlark;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = "Tbench001";
constexpr int kColumns = 10;

void die(const std::string& what) {
  std::fprintf(stderr, "bench_export: %s\n", what.c_str());
  std::exit(1);
}

std::shared_ptr<SharedConnection> open_shared(const std::string& path) {
  Result<SqliteDb> opened = open_database(path);
  if (!opened) die(opened.error());
  return std::make_shared<SharedConnection>(std::move(*opened));
}

void generate(const std::string& path, long rows) {
  fs::remove(path);
  fs::remove(path + "-wal");
  fs::remove(path + "-shm");
  DbManager manager{open_shared(path)};
  if (Status s = create_sheet_table(manager, kTable); !s) die(s.error());
  ConnectionLock lock(*manager.connection);
  sqlite3* db = lock.db();
  const std::uint32_t widths[] = {kColumns};
  for (const SheetColumn& column : import_columns(widths)) {
    for (const std::string& sql : add_column_statements(kTable, column)) {
      if (Status s = exec(db, sql); !s) die(s.error());
    }
  }
  // A mix of plain values, values that need quoting, empty texts and
  // multi-byte text, about 130 bytes per CSV line.
  const std::string insert =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(rows) +
      ") INSERT INTO " + std::string(kTable) +
      " (ordinal, col_1, col_2, col_3, col_4, col_5, col_6, col_7, col_8, col_9, col_10) SELECT x, "
      "'row' || x, printf('%08d', x * 7919 % 100000000), printf('%.3f', x / 7.0), "
      "printf('2024-%02d-%02d', x % 12 + 1, x % 28 + 1), "
      "CASE x % 10 WHEN 0 THEN 'with, comma' WHEN 1 THEN 'say \"hi\"' ELSE 'plain text ' || (x % 1000) END, "
      "'\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86' || (x % 100), hex(x), CASE x % 2 WHEN 0 THEN '' ELSE 'odd' END, "
      "'lorem ipsum dolor sit amet', CAST(x * x AS TEXT) FROM c";
  if (Status s = exec(db, insert); !s) die(s.error());
  if (Status s = exec(db, "PRAGMA wal_checkpoint(TRUNCATE)"); !s) die(s.error());
}

ExportOptions options_for(const std::string& out, bool quote_all, const std::string& encoding) {
  ExportOptions options;
  options.filename = out;
  options.table = kTable;
  for (int n = 1; n <= kColumns; ++n) options.columns.push_back(text_column(n));
  options.all = true;
  options.quote_all = quote_all;
  options.encoding = output_encoding_named(encoding);
  options.bom = writes_bom(encoding, true);
  return options;
}

int export_only(char** argv) {
  auto shared = open_shared(argv[2]);
  ExportOptions options = options_for(argv[4], std::string(argv[5]) == "1", argv[6]);
  options.table = argv[3];
  Status status = write_export(*shared, options);
  if (!status) die(status.error());
  return 0;
}

struct Run {
  double seconds;      // wall time
  double cpu_seconds;  // user + system time of the child
  long peak_rss_kb;
};

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs argv (with stdout sent to `stdout_path` when given) and measures its
// wall time and the child's own peak RSS.
Run run_child(const std::vector<std::string>& args, const std::string& stdout_path = {}) {
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!stdout_path.empty() && std::freopen(stdout_path.c_str(), "wb", stdout) == nullptr) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("child failed: " + args[0]);
  return {std::chrono::duration<double>(end - start).count(), seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime),
          usage.ru_maxrss};
}

struct Summary {
  double best, median, cpu;
  long rss;
};

Summary summarise(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  long rss = 0;
  double cpu = runs.front().cpu_seconds;
  for (const Run& r : runs) {
    rss = std::max(rss, r.peak_rss_kb);
    cpu = std::min(cpu, r.cpu_seconds);
  }
  return {runs.front().seconds, runs[runs.size() / 2].seconds, cpu, rss};
}

void print(const char* name, const Summary& s, long rows, std::uintmax_t bytes) {
  std::printf("%-36s wall best %6.3f s median %6.3f s, cpu %6.3f s, %8.0f rows/s, %6.1f MB/s, peak RSS %5.1f MB\n",
              name, s.best, s.median, s.cpu, rows / s.best, bytes / 1e6 / s.best, s.rss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::string(argv[1]) == "--export-only") return export_only(argv);

  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "sheetlark_bench_export";
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  fs::create_directories(dir);
  const std::string db = (dir / "sheet.db").string();

  const auto t0 = std::chrono::steady_clock::now();
  generate(db, rows);
  std::printf("generated %ld rows x %d text columns in %.1f s (%s, %.0f MB)\n", rows, kColumns,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), db.c_str(),
              fs::file_size(db) / 1e6);

  const std::string self = fs::canonical("/proc/self/exe").string();
  // The shell runs the plain statement a user would type, and also the
  // export's own statement text (which steers SQLite onto the ordinal index).
  std::string columns;
  for (int n = 1; n <= kColumns; ++n) columns += (n > 1 ? ", " : "") + text_column(n);
  const std::string plain_query =
      "SELECT " + columns + " FROM " + kTable + " WHERE deleted_at IS NULL ORDER BY ordinal, id";
  const std::string export_text = export_query(options_for("", true, "UTF-8"));
  struct Variant {
    const char* name;
    bool quote_all;
    const char* encoding;
  };
  const Variant variants[] = {{"export, defaults (quoted, BOM)", true, "UTF-8"},
                              {"export, minimal quoting", false, "UTF-8"},
                              {"export, Shift-JIS", true, "Shift-JIS"}};

  std::vector<Run> plain_runs, same_text_runs;
  std::vector<std::vector<Run>> our_runs(std::size(variants));
  const std::string shell_out = (dir / "shell.csv").string();
  const std::string shell_same_out = (dir / "shell_same_text.csv").string();
  run_child({"sqlite3", "-csv", db, plain_query}, shell_out);  // warms the page cache
  for (int i = 0; i < runs; ++i) {
    plain_runs.push_back(run_child({"sqlite3", "-csv", db, plain_query}, shell_out));
    same_text_runs.push_back(run_child({"sqlite3", "-csv", db, export_text}, shell_same_out));
    for (std::size_t v = 0; v < std::size(variants); ++v) {
      const std::string out = (dir / ("ours" + std::to_string(v) + ".csv")).string();
      our_runs[v].push_back(
          run_child({self, "--export-only", db, kTable, out, variants[v].quote_all ? "1" : "0", variants[v].encoding}));
    }
  }

  std::printf("shell statement:  %s\nexport statement: %s\n%d runs each, alternating\n", plain_query.c_str(),
              export_text.c_str(), runs);
  const Summary plain = summarise(plain_runs);
  const Summary same_text = summarise(same_text_runs);
  print("sqlite3 -csv > file", plain, rows, fs::file_size(shell_out));
  print("sqlite3 -csv > file, export's text", same_text, rows, fs::file_size(shell_same_out));
  for (std::size_t v = 0; v < std::size(variants); ++v) {
    const Summary ours = summarise(our_runs[v]);
    print(variants[v].name, ours, rows, fs::file_size(dir / ("ours" + std::to_string(v) + ".csv")));
    std::printf("%-36s ratio to sqlite3 -csv: wall best %.2f, median %.2f, cpu %.2f (same text: cpu %.2f)\n", "",
                ours.best / plain.best, ours.median / plain.median, ours.cpu / plain.cpu, ours.cpu / same_text.cpu);
  }
  return 0;
}

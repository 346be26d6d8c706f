// Long and wide lines benchmark: imports files whose shape, not size, is the
// hard part, into an in-memory database, and prints the time and the peak
// resident memory of each import (sampled every 5 ms, whole process), and the
// processor time it took (user and system, all threads), which a busy machine
// changes less than the wall-clock time.
//
//   single-line   one line of N MiB (one field), then a short line
//   short-lines   the same bytes with a line break every 100 bytes
//   quoted-field  one quoted field of N MiB spread over lines of 100 bytes
//   wide-line     one line of 100,000 commas, then 999 lines "a" (102 KB)
//
//   bench_long_lines [--mib N] [--only NAME] [--dir DIR]
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/db_manager.h"
#include "generated_csv.h"
#include "import/import_worker.h"

namespace fs = std::filesystem;
using namespace sheetlark;
using Clock = std::chrono::steady_clock;
using bench::PeakMemory;
using bench::rss_kib;

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class OutcomeSink : public EventSink {
 public:
  void emit(const std::string& name, const OrderedJson& payload) override {
    if (name == "emit-open") outcome = "loaded";
    if (name == "emit-error") outcome = "failed: " + payload["message"].get<std::string>().substr(0, 120);
  }
  std::string outcome = "no event";
};

// Writes `mib` MiB of letters and digits (no comma, no quote), with a line
// break after every `line` bytes when `line` is not 0.
void write_text(std::ofstream& out, long mib, std::size_t line) {
  std::string chunk(1 << 20, 'x');
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  if (line != 0) {
    for (std::size_t i = line - 1; i < chunk.size(); i += line) chunk[i] = '\n';
  }
  for (long i = 0; i < mib; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

fs::path generate(const fs::path& dir, const std::string& name, long mib) {
  const fs::path path = dir / (name + (name == "wide-line" ? "" : "-" + std::to_string(mib)) + ".csv");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  if (name == "single-line") {
    write_text(out, mib, 0);
    out << "\nend\n";
  } else if (name == "short-lines") {
    write_text(out, mib, 100);
    out << "\nend\n";
  } else if (name == "quoted-field") {
    out << "\"";
    write_text(out, mib, 100);
    out << "\"\nend\n";
  } else if (name == "wide-line") {
    out << std::string(100000, ',') << "\n";
    for (int i = 0; i < 999; ++i) out << "a\n";
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  long mib = 400;
  std::string only;
  fs::path dir = fs::temp_directory_path() / "sheetlark-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--mib") mib = std::atol(argv[i + 1]);
    if (flag == "--only") only = argv[i + 1];
    if (flag == "--dir") dir = argv[i + 1];
  }
  fs::create_directories(dir);
  for (const std::string name : {"single-line", "short-lines", "quoted-field", "wide-line"}) {
    if (!only.empty() && only != name) continue;
    const fs::path path = generate(dir, name, mib);
    Result<DbManager> db = create_db_manager();
    if (!db) return 1;
    auto sink = std::make_shared<OutcomeSink>();
    const long before = rss_kib();
    PeakMemory memory;
    const double cpu_before = cpu_seconds();
    const auto start = Clock::now();
    run_import(*db, sink, "Tbench", path.string());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_before;
    const long peak = memory.finish();
    std::printf("%-13s %8.1f MB  %7.2f s (processor %6.2f s)  peak resident %7.1f MiB (%.1f MiB before)  %s\n",
                name.c_str(), static_cast<double>(fs::file_size(path)) / 1e6, seconds, cpu, peak / 1024.0,
                before / 1024.0, sink->outcome.c_str());
    std::fflush(stdout);
  }
}

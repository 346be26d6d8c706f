// The CSV files the benchmarks read, made on the spot and kept out of the
// repository (under the temporary folder, reused while they exist), and the
// machine figures printed beside every measurement: the load average and the
// resident memory of this process, now and at its peak.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "text/encoding.h"

namespace sheetlark::bench {

inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

inline long rss_kib() {
  std::ifstream status("/proc/self/statm");
  long pages = 0, resident = 0;
  status >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak of `sample` (KiB) while it lives, sampled every 5 ms: by default
// the resident memory of the whole process.
class PeakMemory {
 public:
  explicit PeakMemory(std::function<long()> sample = rss_kib)
      : sample_(std::move(sample)), thread_([this] {
          while (!stop_) {
            const long now = sample_();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~PeakMemory() { finish(); }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;
  long finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_;
  }

 private:
  std::function<long()> sample_;
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

// Columns in turn: the line number, a number with two decimals, a date and
// time, a Japanese or English word, two words quoted with a comma between.
inline std::string mixed_cell(std::mt19937& rng, int column, long row) {
  static const char* words[] = {"東京都", "大阪府", "株式会社サンプル", "apple",  "banana",
                                "データ", "テスト", "北海道札幌市",     "cherry", "営業部"};
  switch (column % 5) {
    case 0: return std::to_string(row + 1);
    case 1: return std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
    case 2: {
      char buf[32];
      auto draw = [&](unsigned below) { return static_cast<unsigned>(rng() % below); };
      std::snprintf(buf, sizeof buf, "20%02u-%02u-%02u %02u:%02u:%02u", draw(30), draw(12) + 1, draw(28) + 1, draw(24),
                    draw(60), draw(60));
      return buf;
    }
    case 3: return words[rng() % 10];
    default: return "\"" + std::string(words[rng() % 10]) + ", " + words[rng() % 10] + "\"";
  }
}

inline void generate_mixed(const std::filesystem::path& path, long rows, int columns, bool shift_jis) {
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

// The mixed file of `rows` lines and `columns` columns in `dir`, made when it
// is not there yet (a file of 10,000,000 lines takes a minute or two).
inline std::filesystem::path mixed_file(const std::filesystem::path& dir, long rows, int columns) {
  const std::filesystem::path path = dir / ("utf8-" + std::to_string(columns) + "col-" + std::to_string(rows) + ".csv");
  if (!std::filesystem::exists(path)) {
    const std::filesystem::path partial = path.string() + ".partial";
    generate_mixed(partial, rows, columns, false);
    std::filesystem::rename(partial, path);
  }
  return path;
}

}  // namespace sheetlark::bench

// The reading side of an import: turns each line of the file into queued
// rows (decoding, record splitting, number and date forms) and hands a batch
// over whenever the line count reaches or passes a multiple of 1000.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_state.h"
#include "import/line_reader.h"
#include "import/parse_record.h"

namespace sheetlark {

// A quoted stretch left open this long is taken to be a stray quote: its
// lines are then read one record per line, so a single bad quote cannot hold
// the rest of a large file in memory.
inline constexpr std::size_t kMaxOpenRecordLines = 100000;
inline constexpr std::size_t kMaxOpenRecordBytes = 64u << 20;

class ImportReader {
 public:
  // Receives each full batch; returns false to stop the reading.
  using BatchSink = std::function<bool(ImportBatch& batch)>;

  ImportReader(ImportState& state, BatchSink sink) : state_(state), sink_(std::move(sink)) {}

  // Handles one line of the file; false when the sink asked to stop.
  bool import_line(std::string_view bytes, LineBreak line_break);
  // End of input: a record still open is read line by line, then the last
  // batch (possibly empty) goes out with `last` set.
  void finish(const std::string& read_error);

 private:
  void queue_row(double ordinal, const std::vector<std::string_view>& values);
  void queue_row(double ordinal, const std::vector<std::string>& values);
  void recover_open_record();
  bool flush_if_due();

  struct HeldLine {
    std::string text;
    std::uint64_t number;
  };

  ImportState& state_;
  BatchSink sink_;
  RecordScanner scanner_;
  std::string decoded_;
  std::uint64_t record_first_line_ = 0;
  std::uint64_t last_flush_line_ = 0;
  LineBreak previous_break_ = LineBreak::none;
  std::vector<HeldLine> open_lines_;  // lines of a record still open
  bool stopped_ = false;
};

}  // namespace sheetlark

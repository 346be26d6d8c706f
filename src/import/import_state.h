// The working state of one import: what the reading side knows about the
// file so far, and the rows waiting for the next batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "text/encoding.h"

namespace sheetlark {

// Lines per batch: rows are committed 1000 lines at a time so the grid can
// page through a file while it loads.
inline constexpr std::uint64_t kBatchLines = 1000;

// One queued row. Its values live in the batch's arrays: `column_count`
// texts starting at `first_value`, and as many number and date forms. The
// column count also picks the INSERT statement: it names exactly the columns
// the table had when the row was read.
struct PendingInsert {
  double ordinal;
  std::uint32_t column_count;
  std::uint32_t first_value;
};

// Rows read between two commits, with their values packed in a few arrays
// so queuing a row does not allocate per cell.
struct ImportBatch {
  std::vector<PendingInsert> rows;
  std::string texts;                   // all cell texts, back to back
  std::vector<std::size_t> text_ends;  // end offset of each value in `texts`
  std::vector<double> numbers;         // number form of each value
  std::vector<std::int64_t> dates;     // date form of each value
  std::vector<std::uint8_t> present;   // bit 0: number form, bit 1: date form
  std::uint32_t columns_needed = 0;    // the widest row so far in the file
  bool last = false;                   // the end of the file (or of the reading)
  std::string read_error;              // set when reading stopped on a failure

  void clear();
  std::string_view text(std::uint32_t value) const {
    const std::size_t begin = value == 0 ? 0 : text_ends[value - 1];
    return std::string_view(texts).substr(begin, text_ends[value] - begin);
  }
};

// What the parts of an import answer once its stop has been requested.
inline Error import_cancelled() { return Error(ErrorKind::cancelled, "読み込みを取り消しました"); }

struct ImportState {
  std::string table;
  std::uint64_t line_count = 0;
  std::optional<Encoding> encoding;
  std::uint32_t columns = 0;  // text columns rows are queued with (the widest line so far)
  ImportBatch pending;
};

}  // namespace sheetlark

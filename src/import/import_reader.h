// The reading side of an import: turns each line of the file into queued
// rows (encoding, decoding, record splitting, number and date forms) and hands
// a batch over whenever the line count reaches or passes a multiple of 1000.
// A record that no row can hold (more fields than a sheet has columns, more
// text than a cell takes) ends the reading at once, before anything of it is
// queued: the rows before it still go out, with the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/sheet_layout.h"
#include "import/import_state.h"
#include "import/line_reader.h"
#include "import/parse_record.h"

namespace sheetlark {

inline constexpr std::size_t kNoCellLimit = SIZE_MAX;

// "列が多すぎます: ..." for the record that starts on line `number`.
std::string too_many_columns_text(std::uint64_t number);

class ImportReader {
 public:
  // Receives each full batch; returns false to stop the reading.
  using BatchSink = std::function<bool(ImportBatch& batch)>;

  // `max_cell` is the most text, in bytes, that a cell (and so a row) takes.
  // A quoted stretch may run over many lines and is kept whole, but once it
  // holds more text than that it can never be one cell: its opening quote is
  // then taken to be a stray one and its lines are read one record per line.
  ImportReader(ImportState& state, BatchSink sink, std::size_t max_cell = kNoCellLimit)
      : state_(state), sink_(std::move(sink)), max_cell_(max_cell) {}

  // Handles one line of the file; false when the reading is to stop (the sink
  // asked to, or the line's record cannot become a row).
  bool import_line(std::string_view bytes, LineBreak line_break);
  // End of input: a record still open is read line by line, then the last
  // batch (possibly empty) goes out with `last` set and the failure, if any:
  // the record that stopped the reading, else `read_error`.
  void finish(const std::string& read_error);

  // Why a record stopped the reading (ErrorKind::too_large), if one did.
  const std::optional<Error>& failure() const { return failure_; }

 private:
  bool queue_row(std::uint64_t line, const std::vector<std::string_view>& values);
  bool queue_row(std::uint64_t line, const std::vector<std::string>& values);
  template <class Values>
  bool queue_values(std::uint64_t line, const Values& values);
  void note_inner_breaks(std::size_t at);
  bool recover_open_record();
  bool flush_if_due(std::uint64_t line);
  bool fail(Error error);

  ImportState& state_;
  BatchSink sink_;
  std::size_t max_cell_;
  RecordScanner scanner_{kMaxSheetColumns};
  std::string decoded_;
  std::uint64_t record_first_line_ = 0;
  std::uint64_t last_flush_line_ = 0;
  LineBreak previous_break_ = LineBreak::none;
  // Offsets in an open record's text of CR and LF characters that a line's
  // own text holds (a line of a UTF-16 file that carries a UTF-8 mark can),
  // so the record can be cut back into its lines.
  std::vector<std::size_t> inner_breaks_;
  // Offsets of CR line breaks that ended a line followed by one that decoded
  // to nothing (a line holding only a byte order mark): an LF right after
  // such a CR is the next line's break, not the second half of a CR LF. Only
  // these exceptions are kept, not every line break, since an open record may
  // join millions of short lines.
  std::vector<std::size_t> lone_crs_;
  std::optional<Error> failure_;
  bool stopped_ = false;
};

}  // namespace sheetlark

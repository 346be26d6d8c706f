// Splits CSV records into field values: comma separated, double quotes around
// a stretch in which commas and line breaks are ordinary characters and a
// doubled quote stands for one. A record whose quoted stretch is still open at
// the end of a line continues on the next line, keeping the line break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/line_reader.h"

namespace sheetlark {

class RecordScanner {
 public:
  // A record found to have more than `max_fields` fields is scanned no
  // further (too_wide() tells), so a line of millions of commas costs no more
  // than the fields a row can have.
  explicit RecordScanner(std::size_t max_fields = SIZE_MAX) : max_fields_(max_fields) {}

  // Scans a record that begins with `line`. The text is only viewed: it must
  // stay alive until `values()` has been read, unless the record stays open,
  // in which case the scanner keeps its own copy.
  void start(std::string_view line);
  // Scans one line in which the quotes at the given (sorted) positions are
  // ordinary characters.
  void start_with_literal_quotes(std::string_view line, std::vector<std::size_t> positions);
  // Continues an open record with the line break that ended the previous
  // line and the text of the next line.
  void continue_with(LineBreak previous_break, std::string_view line);

  // The record ends inside a quoted stretch so far.
  bool open() const { return in_quotes_; }
  // The record has more than `max_fields` fields; values() then holds the
  // first `max_fields` and an empty one after them.
  bool too_wide() const { return too_wide_; }
  // The record's text so far: its lines joined by their line breaks.
  std::string_view text() const { return text_; }

  // The values of a complete record. Views into the line or the scanner,
  // valid until the next start().
  const std::vector<std::string_view>& values();

 private:
  void scan_from(std::size_t pos);
  bool is_literal_quote(std::size_t pos) const;

  std::size_t max_fields_;
  std::string_view text_;  // the record's text so far
  std::string owned_;      // the record's text once it spans lines
  bool in_quotes_ = false;
  bool ended_ = false;  // an unquoted CR or LF ended the record early
  bool too_wide_ = false;
  std::size_t field_start_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> raw_fields_;
  std::string unquoted_;
  std::vector<std::string_view> values_;
  std::vector<std::size_t> literal_quotes_;
};

// The values of one line on its own. A quote that opens a stretch which the
// line never closes is taken as an ordinary character, so the line keeps all
// its text (used for the lines of a record left open at end of file). A line
// of more than `max_fields` fields gives its first `max_fields` + 1 values.
std::vector<std::string> split_line_literally(std::string_view line, std::size_t max_fields = SIZE_MAX);

// The values of one line, or nothing when the line ends inside quotes.
bool parse_record(std::string_view line, std::vector<std::string>& values);

}  // namespace sheetlark

#include "import/import_reader.h"

#include "import/column_typing.h"

namespace sheetlark {

void ImportBatch::clear() {
  rows.clear();
  texts.clear();
  text_ends.clear();
  numbers.clear();
  dates.clear();
  present.clear();
  last = false;
  read_error.clear();
}

bool ImportReader::import_line(std::string_view bytes, LineBreak line_break) {
  if (stopped_) return false;
  if (state_.line_count == 0) {
    const DetectedEncoding detected = detect_encoding(bytes);
    state_.encoding = detected.encoding;
    bytes.remove_prefix(detected.bom_length);
  }
  const std::uint64_t line = ++state_.line_count;
  decode_line(bytes, *state_.encoding, decoded_);

  if (scanner_.open()) {
    scanner_.continue_with(previous_break_, decoded_);
    open_lines_.push_back({decoded_, line});
  } else {
    record_first_line_ = line;
    scanner_.start(decoded_);
    if (scanner_.open()) open_lines_.push_back({decoded_, line});
  }
  previous_break_ = line_break;

  if (scanner_.open()) {
    if (open_lines_.size() < kMaxOpenRecordLines && scanner_.held_size() < kMaxOpenRecordBytes) return true;
    recover_open_record();
  } else {
    queue_row(static_cast<double>(record_first_line_), scanner_.values());
    open_lines_.clear();
  }
  return flush_if_due();
}

void ImportReader::finish(const std::string& read_error) {
  if (stopped_) return;
  if (scanner_.open()) recover_open_record();
  state_.pending.last = true;
  state_.pending.read_error = read_error;
  state_.pending.columns_needed = state_.columns;
  sink_(state_.pending);
  state_.pending.clear();
}

void ImportReader::recover_open_record() {
  for (const HeldLine& held : open_lines_) {
    queue_row(static_cast<double>(held.number), split_line_literally(held.text));
  }
  open_lines_.clear();
  scanner_.start({});  // leaves the scanner closed and empty
}

bool ImportReader::flush_if_due() {
  if (state_.line_count / kBatchLines == last_flush_line_ / kBatchLines) return true;
  last_flush_line_ = state_.line_count;
  state_.pending.columns_needed = state_.columns;
  if (!sink_(state_.pending)) stopped_ = true;
  state_.pending.clear();
  return !stopped_;
}

namespace {

template <class Values>
void queue_values(ImportState& state, double ordinal, const Values& values) {
  ImportBatch& batch = state.pending;
  if (values.size() > state.columns) state.columns = static_cast<std::uint32_t>(values.size());
  const std::uint32_t count = state.columns;
  batch.rows.push_back({ordinal, count, static_cast<std::uint32_t>(batch.text_ends.size())});
  // Short rows are filled with empty texts up to the columns the table has.
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view value = i < values.size() ? std::string_view(values[i]) : std::string_view();
    batch.texts.append(value);
    batch.text_ends.push_back(batch.texts.size());
    const std::optional<double> number = number_form(value);
    const std::optional<std::int64_t> date = date_form(value);
    batch.numbers.push_back(number.value_or(0));
    batch.dates.push_back(date.value_or(0));
    batch.present.push_back(static_cast<std::uint8_t>((number ? 1 : 0) | (date ? 2 : 0)));
  }
}

}  // namespace

void ImportReader::queue_row(double ordinal, const std::vector<std::string_view>& values) {
  queue_values(state_, ordinal, values);
}

void ImportReader::queue_row(double ordinal, const std::vector<std::string>& values) {
  queue_values(state_, ordinal, values);
}

}  // namespace sheetlark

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

std::string too_many_columns_text(std::uint64_t number) {
  const std::string limit = std::to_string(kMaxSheetColumns);
  return "列が多すぎます: " + std::to_string(number) + " 行目のフィールドが " + limit + " を超えています";
}

namespace {

std::string record_too_long_text(std::uint64_t number, std::size_t max_bytes) {
  const std::string limit = std::to_string(max_bytes);
  return "行が長すぎます: " + std::to_string(number) + " 行目の値が合わせて " + limit + " バイトを超えています";
}

std::size_t break_length(LineBreak kind) {
  switch (kind) {
    case LineBreak::crlf: return 2;
    case LineBreak::cr:
    case LineBreak::lf: return 1;
    case LineBreak::none: return 0;
  }
  return 0;
}

}  // namespace

bool ImportReader::import_line(std::string_view bytes, LineBreak line_break) {
  if (stopped_) return false;
  if (!state_.encoding) {
    if (std::optional<DetectedEncoding> settled = settle_encoding(bytes, state_.line_count == 0)) {
      state_.encoding = settled->encoding;
      bytes.remove_prefix(settled->bom_length);
    }
  }
  const std::uint64_t line = ++state_.line_count;
  // Until the encoding is settled every line is pure ASCII, which each of
  // the candidates reads alike.
  decode_line(bytes, state_.encoding.value_or(Encoding::utf8), decoded_);

  if (scanner_.open()) {
    if (previous_break_ == LineBreak::cr && decoded_.empty()) lone_crs_.push_back(scanner_.text().size());
    const std::size_t line_start = scanner_.text().size() + break_length(previous_break_);
    scanner_.continue_with(previous_break_, decoded_);
    note_inner_breaks(line_start);
  } else {
    record_first_line_ = line;
    inner_breaks_.clear();
    lone_crs_.clear();
    scanner_.start(decoded_);
    if (scanner_.open()) note_inner_breaks(0);
  }
  previous_break_ = line_break;

  if (scanner_.too_wide()) return fail(Error(ErrorKind::too_large, too_many_columns_text(record_first_line_)));
  if (scanner_.open()) {
    if (scanner_.text().size() <= max_cell_) return true;
    return recover_open_record();
  }
  if (!queue_row(record_first_line_, scanner_.values())) return false;
  return flush_if_due(line);
}

void ImportReader::finish(const std::string& read_error) {
  if (stopped_ && !failure_) return;  // the sink stopped the reading
  if (!failure_ && scanner_.open()) {
    recover_open_record();
    if (stopped_ && !failure_) return;
  }
  state_.pending.last = true;
  state_.pending.read_error = failure_ ? failure_->message : read_error;
  state_.pending.columns_needed = state_.columns;
  // A file of pure ASCII reads alike in every candidate; it is UTF-8.
  if (!state_.encoding && state_.line_count > 0) state_.encoding = Encoding::utf8;
  sink_(state_.pending);
  state_.pending.clear();
}

void ImportReader::note_inner_breaks(std::size_t at) {
  for (std::size_t i = decoded_.find_first_of("\r\n"); i != std::string::npos;
       i = decoded_.find_first_of("\r\n", i + 1)) {
    inner_breaks_.push_back(at + i);
  }
}

// Cuts the open record's text back into its lines at the line breaks that
// joined them and reads each line on its own, its unclosed quotes taken as
// ordinary characters. Batches go out every 1000 lines as usual.
bool ImportReader::recover_open_record() {
  const std::string_view text = scanner_.text();
  std::size_t inner = 0;  // inner_breaks_ before this lie behind the cut
  auto is_inner = [&](std::size_t at) {
    while (inner < inner_breaks_.size() && inner_breaks_[inner] < at) ++inner;
    return inner < inner_breaks_.size() && inner_breaks_[inner] == at;
  };
  std::size_t lone = 0;  // lone_crs_ before this lie behind the cut
  auto is_lone_cr = [&](std::size_t at) {
    while (lone < lone_crs_.size() && lone_crs_[lone] < at) ++lone;
    return lone < lone_crs_.size() && lone_crs_[lone] == at;
  };
  std::uint64_t line = record_first_line_;
  std::size_t begin = 0;
  bool going = true;
  while (going) {
    std::size_t cut = text.find_first_of("\r\n", begin);
    while (cut != std::string_view::npos && is_inner(cut)) cut = text.find_first_of("\r\n", cut + 1);
    const std::string_view line_text = text.substr(begin, cut == std::string_view::npos ? text.npos : cut - begin);
    const std::vector<std::string> values = split_line_literally(line_text, kMaxSheetColumns);
    if (values.size() > kMaxSheetColumns) {
      going = fail(Error(ErrorKind::too_large, too_many_columns_text(line)));
    } else {
      going = queue_row(line, values) && flush_if_due(line);
    }
    if (cut == std::string_view::npos) break;
    const bool crlf =
        text[cut] == '\r' && cut + 1 < text.size() && text[cut + 1] == '\n' && !is_inner(cut + 1) && !is_lone_cr(cut);
    begin = cut + (crlf ? 2 : 1);
    ++line;
  }
  // Let go of the record's text: it may have been as large as a cell.
  scanner_ = RecordScanner(kMaxSheetColumns);
  inner_breaks_ = {};
  lone_crs_ = {};
  return going;
}

bool ImportReader::flush_if_due(std::uint64_t line) {
  if (line / kBatchLines == last_flush_line_ / kBatchLines) return true;
  last_flush_line_ = line;
  state_.pending.columns_needed = state_.columns;
  if (!sink_(state_.pending)) stopped_ = true;
  state_.pending.clear();
  return !stopped_;
}

bool ImportReader::fail(Error error) {
  failure_ = std::move(error);
  stopped_ = true;
  return false;
}

template <class Values>
bool ImportReader::queue_values(std::uint64_t line, const Values& values) {
  // A row whose texts alone are more than a cell can take cannot be stored;
  // it fails here rather than after being copied into the batch.
  std::size_t text_size = 0;
  for (const auto& value : values) text_size += std::string_view(value).size();
  if (text_size > max_cell_) return fail(Error(ErrorKind::too_large, record_too_long_text(line, max_cell_)));

  ImportBatch& batch = state_.pending;
  if (values.size() > state_.columns) state_.columns = static_cast<std::uint32_t>(values.size());
  const std::uint32_t count = state_.columns;
  batch.rows.push_back({static_cast<double>(line), count, static_cast<std::uint32_t>(batch.text_ends.size())});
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
  return true;
}

bool ImportReader::queue_row(std::uint64_t line, const std::vector<std::string_view>& values) {
  return queue_values(line, values);
}

bool ImportReader::queue_row(std::uint64_t line, const std::vector<std::string>& values) {
  return queue_values(line, values);
}

}  // namespace sheetlark

#include "import/parse_record.h"

#include <algorithm>
#include <cstring>

namespace sheetlark {

namespace {

std::string_view break_text(LineBreak kind) {
  switch (kind) {
    case LineBreak::cr: return "\r";
    case LineBreak::lf: return "\n";
    case LineBreak::crlf: return "\r\n";
    case LineBreak::none: return "";
  }
  return "";
}

// A raw field wrapped in quotes loses them and its doubled quotes become
// single; any other raw field is its value as it stands.
std::string_view unquote(std::string_view raw, std::string& scratch) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return raw;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  if (inner.find('"') == std::string_view::npos) return inner;
  // `scratch` was reserved for the whole text, so earlier views stay valid.
  const std::size_t begin = scratch.size();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    scratch.push_back(inner[i]);
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return std::string_view(scratch).substr(begin);
}

}  // namespace

void RecordScanner::start(std::string_view line) {
  owned_.clear();
  text_ = line;
  in_quotes_ = false;
  ended_ = false;
  too_wide_ = false;
  field_start_ = 0;
  raw_fields_.clear();
  scan_from(0);
  if (in_quotes_) {
    owned_.assign(line);
    text_ = owned_;
  }
}

void RecordScanner::start_with_literal_quotes(std::string_view line, std::vector<std::size_t> positions) {
  literal_quotes_ = std::move(positions);
  start(line);
  literal_quotes_.clear();
}

bool RecordScanner::is_literal_quote(std::size_t pos) const {
  return !literal_quotes_.empty() && std::binary_search(literal_quotes_.begin(), literal_quotes_.end(), pos);
}

void RecordScanner::continue_with(LineBreak previous_break, std::string_view line) {
  const std::size_t resume = owned_.size();
  owned_.append(break_text(previous_break));
  owned_.append(line);
  text_ = owned_;
  scan_from(resume);
}

void RecordScanner::scan_from(std::size_t pos) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  while (pos < size && !ended_) {
    if (in_quotes_) {
      // Jump to the next quote: everything else inside quotes is field text.
      const void* hit = std::memchr(data + pos, '"', size - pos);
      if (hit == nullptr) return;
      pos = static_cast<const char*>(hit) - data;
      if (pos + 1 < size && data[pos + 1] == '"') {
        pos += 2;
      } else {
        in_quotes_ = false;
        ++pos;
      }
      continue;
    }
    const char c = data[pos];
    if (c == ',') {
      raw_fields_.emplace_back(field_start_, pos);
      field_start_ = ++pos;
      if (raw_fields_.size() >= max_fields_) {  // a field beyond the last one starts here
        too_wide_ = ended_ = true;
        raw_fields_.emplace_back(pos, pos);
      }
    } else if (c == '"' && !is_literal_quote(pos)) {
      in_quotes_ = true;
      ++pos;
    } else if (c == '\r' || c == '\n') {
      raw_fields_.emplace_back(field_start_, pos);
      ended_ = true;
    } else {
      ++pos;
    }
  }
}

const std::vector<std::string_view>& RecordScanner::values() {
  values_.clear();
  unquoted_.clear();
  unquoted_.reserve(text_.size());
  for (const auto& [begin, end] : raw_fields_) values_.push_back(unquote(text_.substr(begin, end - begin), unquoted_));
  if (!ended_) values_.push_back(unquote(text_.substr(field_start_), unquoted_));
  return values_;
}

bool parse_record(std::string_view line, std::vector<std::string>& values) {
  RecordScanner scanner;
  scanner.start(line);
  if (scanner.open()) return false;
  values.assign(scanner.values().begin(), scanner.values().end());
  return true;
}

std::vector<std::string> split_line_literally(std::string_view line, std::size_t max_fields) {
  // Find the quotes that open a stretch the line never closes and make them
  // ordinary characters, one at a time, until the line scans as closed.
  std::string text(line);
  std::vector<std::size_t> literal;  // positions of quotes taken literally
  for (;;) {
    bool in_quotes = false;
    std::size_t opened_at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '"' || std::binary_search(literal.begin(), literal.end(), i)) continue;
      if (!in_quotes) {
        in_quotes = true;
        opened_at = i;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else {
        in_quotes = false;
      }
    }
    if (!in_quotes) break;
    literal.insert(std::upper_bound(literal.begin(), literal.end(), opened_at), opened_at);
  }
  RecordScanner scanner(max_fields);
  scanner.start_with_literal_quotes(text, std::move(literal));
  std::vector<std::string> values;
  for (std::string_view value : scanner.values()) values.emplace_back(value);
  return values;
}

}  // namespace sheetlark

#include "export/csv_field.h"

#include "text/encoding.h"

namespace sheetlark {

namespace {

// Each line break (CR LF, CR or LF) as the two characters backslash and n.
void escape_line_breaks(std::string_view value, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r') {
      out += "\\n";
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
}

// string_view::find rather than memchr on data(): a NULL cell is an empty
// view whose data() is null, which memchr must not get even for zero bytes.
bool has_line_break(std::string_view value) {
  return value.find('\n') != std::string_view::npos || value.find('\r') != std::string_view::npos;
}

// "value" with every double quote doubled, appended to `out`.
void append_quoted(std::string_view value, std::string& out) {
  out.push_back('"');
  for (;;) {
    const std::size_t at = value.find('"');
    if (at == std::string_view::npos) break;
    out.append(value.data(), at + 1);
    out.push_back('"');
    value.remove_prefix(at + 1);
  }
  out.append(value);
  out.push_back('"');
}

}  // namespace

bool needs_quotes(std::string_view value) {
  if (value.starts_with("\xEF\xBB\xBF")) return true;
  for (char c : value) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void CsvFieldWriter::append(std::string_view value, std::string& out) {
  if (format_.escape_newline && has_line_break(value)) {
    escape_line_breaks(value, escaped_);
    value = escaped_;
  }
  if (!format_.quote_all && !needs_quotes(value)) {
    append_encoded(value, out);
    return;
  }
  // Quotes and commas are ASCII, the same byte in every output encoding, so
  // UTF-8 output is quoted in place and the others are quoted, then encoded.
  if (format_.encoding == OutputEncoding::utf8) {
    append_quoted(value, out);
    return;
  }
  quoted_.clear();
  append_quoted(value, quoted_);
  append_encoded(quoted_, out);
}

void CsvFieldWriter::append_encoded(std::string_view text, std::string& out) {
  switch (format_.encoding) {
    case OutputEncoding::utf8: out.append(text); break;
    case OutputEncoding::shift_jis: encode_shift_jis(text, out); break;
    case OutputEncoding::euc_jp: encode_euc_jp(text, out); break;
  }
}

}  // namespace sheetlark

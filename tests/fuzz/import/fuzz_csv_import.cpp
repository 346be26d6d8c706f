// Fuzz target for reading a CSV file the way an import does: the LineReader
// over the file's bytes hands each line to the ImportReader (encoding
// detection, decoding, the record scanner with quoted stretches that continue
// over lines, recovery of a record still open at the end, padding to the widest
// line, number and date forms), whose batches are checked as they come.
//
// Input: one option byte (the reader's block size, 1 to 32 bytes, so line
// breaks, CR LF pairs and UTF-16 code units fall across block ends), then the
// file. Checked against plain references written here:
// - the lines and their breaks equal a one-pass split of the whole file;
// - the rows equal a character-by-character parse of the decoded lines (fields,
//   quotes, doubled quotes, records continued over line breaks; the lines of a
//   record open at the end of the file split one by one), each padded to the
//   widest row so far, with the first line of its record as ordinal;
// - every batch is well formed and exactly the final one is marked last.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz_support.h"
#include "core/sheet_layout.h"
#include "import/import_reader.h"
#include "import/line_reader.h"
#include "import/parse_record.h"
#include "import/sheet_writer.h"
#include "text/encoding.h"

namespace sheetlark {
namespace {

using fuzz::escaped;

struct Line {
  std::string_view bytes;
  LineBreak kind;
};

// Cuts the whole file at CR, LF and CR LF, in code units of two bytes when it
// starts with a UTF-16 byte order mark.
std::vector<Line> reference_lines(std::string_view file) {
  const bool be = file.starts_with("\xFE\xFF"), le = file.starts_with("\xFF\xFE");
  const std::size_t width = be || le ? 2 : 1;
  auto unit = [&](std::size_t i) -> unsigned {
    const auto a = static_cast<unsigned char>(file[i]);
    if (width == 1) return a;
    const auto b = static_cast<unsigned char>(file[i + 1]);
    return be ? (a << 8 | b) : (b << 8 | a);
  };
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i + width <= file.size();) {
    const unsigned u = unit(i);
    if (u == 0x0A || u == 0x0D) {
      LineBreak kind = u == 0x0A ? LineBreak::lf : LineBreak::cr;
      std::size_t next = i + width;
      if (u == 0x0D && next + width <= file.size() && unit(next) == 0x0A) {
        kind = LineBreak::crlf;
        next += width;
      }
      lines.push_back({file.substr(start, i - start), kind});
      start = i = next;
    } else {
      i += width;
    }
  }
  if (start < file.size()) lines.push_back({file.substr(start), LineBreak::none});
  return lines;
}

std::string_view break_text(LineBreak kind) {
  switch (kind) {
    case LineBreak::cr: return "\r";
    case LineBreak::lf: return "\n";
    case LineBreak::crlf: return "\r\n";
    case LineBreak::none: return "";
  }
  return "";
}

std::string unquoted(const std::string& raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return raw;
  std::string value;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    value.push_back(raw[i]);
    if (raw[i] == '"' && i + 2 < raw.size() && raw[i + 1] == '"') ++i;
  }
  return value;
}

struct Row {
  std::uint64_t ordinal;
  std::vector<std::string> values;
};

// Records of the decoded lines, one character at a time.
std::vector<Row> reference_records(const std::vector<std::string>& texts, const std::vector<Line>& lines) {
  std::vector<Row> rows;
  bool open = false, in_quotes = false;
  std::vector<std::string> fields;
  std::string raw;
  std::vector<std::size_t> record_lines;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!open) {
      fields.clear();
      raw.clear();
      in_quotes = false;
      record_lines.clear();
    } else {
      raw += break_text(lines[k - 1].kind);
    }
    record_lines.push_back(k);
    const std::string& text = texts[k];
    bool ended = false;
    for (std::size_t i = 0; i < text.size() && !ended; ++i) {
      const char c = text[i];
      if (in_quotes) {
        raw.push_back(c);
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            raw.push_back('"');
            ++i;
          } else {
            in_quotes = false;
          }
        }
      } else if (c == ',') {
        fields.push_back(raw);
        raw.clear();
      } else if (c == '\r' || c == '\n') {
        fields.push_back(raw);
        ended = true;  // the rest of the text is no part of the record
      } else {
        if (c == '"') in_quotes = true;
        raw.push_back(c);
      }
    }
    open = in_quotes;
    if (open) continue;
    if (!ended) fields.push_back(raw);
    Row row{record_lines.front() + 1, {}};
    for (const std::string& field : fields) row.values.push_back(unquoted(field));
    rows.push_back(std::move(row));
  }
  if (open) {
    for (std::size_t k : record_lines) rows.push_back({k + 1, split_line_literally(texts[k])});
  }
  return rows;
}

std::string describe(const std::vector<std::string>& values) {
  std::string out = "[";
  for (const std::string& value : values) {
    out += '"';
    out += escaped(value);
    out += "\" ";
  }
  return out + "]";
}

}  // namespace
}  // namespace sheetlark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sheetlark;
  fuzz::InputReader input(data, size);
  const std::size_t block_size = 1 + input.byte() % 32;
  const std::string file(input.rest());

  // The lines, as the reader hands them over with a small block.
  const std::vector<Line> expected_lines = reference_lines(file);
  {
    std::istringstream in(file);
    std::size_t count = 0;
    LineReader reader(block_size);
    const Status status = reader.read(in, [&](std::string_view line, LineBreak kind) {
      FUZZ_CHECK(count < expected_lines.size(), "an extra line " + escaped(line));
      const Line& expected = expected_lines[count++];
      FUZZ_CHECK(line == expected.bytes && kind == expected.kind,
                 "line " + std::to_string(count) + " is " + escaped(line) + " break " +
                     std::to_string(static_cast<int>(kind)) + ", expected " + escaped(expected.bytes) + " break " +
                     std::to_string(static_cast<int>(expected.kind)));
      return true;
    });
    FUZZ_CHECK(status.ok(), status.error());
    FUZZ_CHECK(count == expected_lines.size(),
               std::to_string(count) + " lines, expected " + std::to_string(expected_lines.size()));
  }

  // The import's reading side, batches checked as they arrive. The expected
  // rows are known only once the encoding is, so the batches are kept as rows.
  ImportState state;
  state.table = "Tfuzz";
  std::vector<Row> rows;
  int last_batches = 0;
  ImportReader import(state, [&](ImportBatch& batch) {
    FUZZ_CHECK(last_batches == 0, "a batch after the last one");
    if (batch.last) ++last_batches;
    const std::size_t values = batch.text_ends.size();
    FUZZ_CHECK(batch.numbers.size() == values && batch.dates.size() == values && batch.present.size() == values,
               "the value arrays of a batch differ in length");
    for (const PendingInsert& row : batch.rows) {
      FUZZ_CHECK(row.first_value + static_cast<std::size_t>(row.column_count) <= values, "a row past its batch");
      FUZZ_CHECK(row.column_count <= batch.columns_needed, "a row wider than the batch says");
      Row copy{static_cast<std::uint64_t>(row.ordinal), {}};
      for (std::uint32_t i = 0; i < row.column_count; ++i) copy.values.emplace_back(batch.text(row.first_value + i));
      rows.push_back(std::move(copy));
    }
    return true;
  });
  {
    std::istringstream in(file);
    LineReader reader(block_size);
    const Status status =
        reader.read(in, [&](std::string_view line, LineBreak kind) { return import.import_line(line, kind); });
    FUZZ_CHECK(status.ok(), status.error());
    import.finish("");
  }
  FUZZ_CHECK(last_batches == 1, "no batch was marked last");

  if (!state.encoding) {
    FUZZ_CHECK(expected_lines.empty() && rows.empty(), "rows without an encoding");
    return 0;
  }
  // Every line decoded in the file's encoding, the first without its mark.
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < expected_lines.size(); ++k) {
    std::string_view bytes = expected_lines[k].bytes;
    if (k == 0) {
      const bool utf16 = *state.encoding == Encoding::utf16le || *state.encoding == Encoding::utf16be;
      if (utf16) bytes.remove_prefix(2);
      if (*state.encoding == Encoding::utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    }
    texts.push_back(decode_line(bytes, *state.encoding));
  }
  const std::vector<Row> records = reference_records(texts, expected_lines);
  // A line wider than a sheet holds ends the import; rows are compared only
  // for files that fit.
  std::uint32_t width = 0;
  for (const Row& record : records) width = std::max(width, static_cast<std::uint32_t>(record.values.size()));
  if (width > kMaxSheetColumns) return 0;
  FUZZ_CHECK(rows.size() == records.size(),
             std::to_string(rows.size()) + " rows, expected " + std::to_string(records.size()));
  width = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> expected = records[r].values;
    width = std::max(width, static_cast<std::uint32_t>(expected.size()));
    expected.resize(width);
    FUZZ_CHECK(rows[r].ordinal == records[r].ordinal && rows[r].values == expected,
               "row " + std::to_string(r + 1) + " (line " + std::to_string(rows[r].ordinal) + ") is " +
                   describe(rows[r].values) + ", expected line " + std::to_string(records[r].ordinal) + " " +
                   describe(expected));
  }
  return 0;
}

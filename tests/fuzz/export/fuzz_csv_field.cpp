// Fuzz target for the export's field writer, by round trip: rows of values are
// written as an export writes them (CsvFieldWriter for each field, commas
// between, the line ending after each row, the UTF-8 byte order mark first
// when asked), then read back through the import's reading side (LineReader,
// ImportReader). Each value must come back as it was written:
// - in UTF-8, exactly, with or without quotes around every value;
// - in Shift_JIS and EUC-JP, as the encoding's own decoding of the encoded
//   value (the encoders write characters they cannot hold as "&#N;" and map a
//   few characters, such as U+00A5, to their nearest form);
// - with line breaks escaped, with each CR LF, CR or LF as backslash, n.
//
// Input: an options byte (encoding, quote all, escape line breaks, byte order
// mark, line ending), a byte for the number of columns (1 to 4), then the
// values separated by FF bytes (which UTF-8 never holds). Values are made
// well-formed UTF-8 first, as cell texts are.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz_support.h"
#include "export/csv_field.h"
#include "import/import_reader.h"
#include "import/line_reader.h"
#include "text/encoding.h"

namespace sheetlark {
namespace {

using fuzz::escaped;

// Each CR LF, CR and LF as backslash, n, the way the export dialog's option
// promises.
std::string escaped_line_breaks(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      out += "\\n";
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

Encoding import_encoding(OutputEncoding encoding) {
  switch (encoding) {
    case OutputEncoding::utf8: return Encoding::utf8;
    case OutputEncoding::shift_jis: return Encoding::shift_jis;
    case OutputEncoding::euc_jp: return Encoding::euc_jp;
  }
  return Encoding::utf8;
}

std::string encoded(std::string_view text, OutputEncoding encoding) {
  std::string out;
  if (encoding == OutputEncoding::shift_jis) encode_shift_jis(text, out);
  if (encoding == OutputEncoding::euc_jp) encode_euc_jp(text, out);
  if (encoding == OutputEncoding::utf8) out.assign(text);
  return out;
}

// A first line in Shift_JIS or EUC-JP that makes the import settle on that
// encoding, put before the rows of a legacy export: a file whose first line is
// plain text says nothing about its encoding.
std::string settling_line(OutputEncoding encoding) {
  if (encoding == OutputEncoding::utf8) return {};
  // Japanese text whose bytes only the intended decoder reads without error.
  const std::string line = encoded("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE8\x94\xAD", encoding) + "\n";
  const Encoding detected = detect_encoding(std::string_view(line).substr(0, line.size() - 1)).encoding;
  FUZZ_CHECK(detected == import_encoding(encoding), "the settling line " + escaped(line) + " is detected otherwise");
  return line;
}

}  // namespace
}  // namespace sheetlark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sheetlark;
  fuzz::InputReader input(data, size);
  const std::uint8_t options = input.byte();
  const std::size_t columns = 1 + input.byte() % 4;

  FieldFormat format;
  format.encoding = (options & 3) == 1   ? OutputEncoding::shift_jis
                    : (options & 3) == 2 ? OutputEncoding::euc_jp
                                         : OutputEncoding::utf8;
  format.quote_all = (options & 4) != 0;
  format.escape_newline = (options & 8) != 0;
  const bool bom = (options & 16) != 0 && format.encoding == OutputEncoding::utf8;
  const std::string_view line_ending = (options >> 5) % 3 == 0 ? "\r\n" : (options >> 5) % 3 == 1 ? "\n" : "\r";

  // The values, in rows of `columns`; the last row filled up with empty values.
  std::vector<std::string> values;
  std::string_view rest = input.rest();
  for (;;) {
    const std::size_t cut = rest.find('\xFF');
    values.push_back(decode_line(rest.substr(0, cut), Encoding::utf8));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  while (values.size() % columns != 0) values.emplace_back();

  // The file, as the export writes it.
  std::string file = settling_line(format.encoding);
  if (bom) file += "\xEF\xBB\xBF";
  CsvFieldWriter writer(format);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % columns != 0) file.push_back(',');
    writer.append(values[i], file);
    if (i % columns == columns - 1) file += line_ending;
  }

  // Read back as an import reads it.
  std::vector<std::vector<std::string>> rows;
  ImportState state;
  state.table = "Tfuzz";
  ImportReader import(state, [&](ImportBatch& batch) {
    for (const PendingInsert& row : batch.rows) {
      std::vector<std::string> read;
      for (std::uint32_t i = 0; i < row.column_count; ++i) read.emplace_back(batch.text(row.first_value + i));
      rows.push_back(std::move(read));
    }
    return true;
  });
  // Small blocks: the reader's result does not depend on the block size (the
  // import target checks that), and a 1 MiB buffer per input would cost more
  // than the rest of the run.
  std::istringstream in(file);
  LineReader lines(256);
  const Status status =
      lines.read(in, [&](std::string_view line, LineBreak kind) { return import.import_line(line, kind); });
  FUZZ_CHECK(status.ok(), status.error());
  import.finish("");

  const std::size_t skipped = format.encoding == OutputEncoding::utf8 ? 0 : 1;
  FUZZ_CHECK(rows.size() == skipped + values.size() / columns,
             std::to_string(rows.size() - skipped) + " rows read back, " + std::to_string(values.size() / columns) +
                 " written: " + escaped(file.substr(0, 200)));
  FUZZ_CHECK(state.encoding == import_encoding(format.encoding),
             "read back in another encoding: " + escaped(file.substr(0, 200)));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::vector<std::string>& row = rows[skipped + i / columns];
    FUZZ_CHECK(row.size() >= columns, "a short row read back from " + escaped(file.substr(0, 200)));
    const std::string written = format.escape_newline ? escaped_line_breaks(values[i]) : values[i];
    const std::string expected = decode_line(encoded(written, format.encoding), import_encoding(format.encoding));
    FUZZ_CHECK(row[i % columns] == expected, "value " + std::to_string(i + 1) + " \"" + escaped(values[i]) +
                                                 "\" came back as \"" + escaped(row[i % columns]) + "\", expected \"" +
                                                 escaped(expected) + "\" from " + escaped(file.substr(0, 200)));
  }
  return 0;
}

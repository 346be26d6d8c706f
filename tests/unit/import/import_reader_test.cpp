// The reading side of an import, without a database: which rows a file gives
// (each as wide as the widest before it) and in which batches, records that no row can hold (too wide, too long),
// quoted stretches over many lines, and the encoding settled on the first line
// that is not pure ASCII.
#include "import/import_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace sheetlark {
namespace {

struct Row {
  std::uint64_t line;
  std::vector<std::string> values;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << "line " << row.line << ":";
  for (const std::string& value : row.values)
    *os << " [" << (value.size() > 40 ? value.substr(0, 40) + "..." : value) << "]";
}

struct Reading {
  std::vector<Row> rows;
  std::vector<std::size_t> batch_rows;  // rows per batch, the last batch included
  std::string read_error;               // of the last batch
  std::optional<Error> failure;
  std::optional<Encoding> encoding;
  std::uint32_t widest_row = 0;
};

// Reads `content` as an import does, with `max_cell` as the limit of both the
// line reader and the import reader.
Reading read_file(const std::string& content, std::size_t max_cell = kNoCellLimit) {
  Reading reading;
  ImportState state;
  ImportReader reader(
      state,
      [&](ImportBatch& batch) {
        reading.batch_rows.push_back(batch.rows.size());
        for (const PendingInsert& row : batch.rows) {
          Row copy{static_cast<std::uint64_t>(row.ordinal), {}};
          for (std::uint32_t i = 0; i < row.column_count; ++i)
            copy.values.emplace_back(batch.text(row.first_value + i));
          reading.widest_row = std::max(reading.widest_row, row.column_count);
          reading.rows.push_back(std::move(copy));
        }
        if (batch.last) reading.read_error = batch.read_error;
        return true;
      },
      max_cell);
  std::istringstream in(content);
  LineReader lines(64, max_cell);
  const Status status =
      lines.read(in, [&](std::string_view line, LineBreak kind) { return reader.import_line(line, kind); });
  reader.finish(status ? std::string() : status.error());
  reading.failure = reader.failure();
  reading.encoding = state.encoding;
  return reading;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A record wider than a sheet ends the reading at once: the rows before it go
// out with the reason, and no row is padded to its width.
TEST(ImportReader, RecordWiderThanASheetFailsBeforeAnyPadding) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Row> rows;
    std::uint64_t failing_line;
  };
  const std::string wide = std::string(100000, ',');
  const Case cases[] = {
      {"one wide line among short ones", "a,b\n" + wide + "\n" + repeated("a\n", 999), {{1, {"a", "b"}}}, 2},
      {"665 fields fit, 666 do not",
       std::string(664, ',') + "\n" + std::string(665, ','),
       {{1, std::vector<std::string>(665)}},
       2},
      {"wide after a quoted line break", "x\ny,\"a\nb\"," + wide + "\n", {{1, {"x"}}}, 2},
      {"wide line of a quote left open at the end", "x\n\"" + wide + "\n", {{1, {"x"}}}, 2},
  };
  for (const Case& c : cases) {
    const Reading reading = read_file(c.content);
    EXPECT_EQ(reading.rows, c.rows) << c.name;
    EXPECT_LE(reading.widest_row, kMaxSheetColumns) << c.name;
    ASSERT_TRUE(reading.failure) << c.name;
    EXPECT_EQ(reading.failure->kind, ErrorKind::too_large) << c.name;
    EXPECT_EQ(reading.read_error, too_many_columns_text(c.failing_line)) << c.name;
  }
  EXPECT_EQ(too_many_columns_text(2), "列が多すぎます: 2 行目のフィールドが 665 を超えています");
}

// A quoted stretch is kept whole however many lines it runs over, as long as
// its quote closes; one left open at the end of the file gives its lines one
// row each, in the usual batches of 1000 lines.
TEST(ImportReader, QuotedStretchOverManyLines) {
  const std::string long_field = repeated("x\n", 150000) + "end";
  const Reading whole = read_file("1,\"" + long_field + "\",2\n3,4\n");
  EXPECT_EQ(whole.rows, (std::vector<Row>{{1, {"1", long_field, "2"}}, {150002, {"3", "4", ""}}}));

  const Reading open = read_file("\"open\n" + repeated("l\n", 2499));
  ASSERT_EQ(open.rows.size(), 2500u);
  EXPECT_EQ(open.rows[0], (Row{1, {"\"open"}}));
  EXPECT_EQ(open.rows[2499], (Row{2500, {"l"}}));
  EXPECT_EQ(open.batch_rows, (std::vector<std::size_t>{1000, 1000, 500}));
  EXPECT_FALSE(open.failure);
}

// Once an open stretch holds more text than a cell takes it cannot become a
// cell: its quote is taken as a stray one, its lines become rows, and the
// lines after it are read as usual (here a later quoted line break that closes
// is kept whole, which pairing it with the stray quote would not give).
TEST(ImportReader, OpenStretchBeyondACellIsReadLineByLine) {
  const std::string content = "a\n\"b,c\n" + repeated("cd\n", 40) + "x,\"p\nq\"\n";
  const Reading reading = read_file(content, 100);
  std::vector<Row> expected = {{1, {"a"}}, {2, {"\"b", "c"}}};
  for (std::uint64_t line = 3; line < 3 + 40; ++line) expected.push_back({line, {"cd", ""}});
  expected.push_back({43, {"x", "p\nq"}});
  EXPECT_EQ(reading.rows, expected);
  EXPECT_FALSE(reading.failure);
}

// An open quote read back line by line keeps every line where it was: the
// cuts are the line breaks that joined the lines, never a CR and an LF that
// only stand side by side in the joined text (a line that decodes to nothing,
// such as one holding only a byte order mark, sits between them), and never a
// line break that a line's own text holds (a UTF-16 file's line can carry a
// UTF-8 mark and bytes read as CR or LF).
TEST(ImportReader, OpenQuoteReadLineByLineKeepsEveryLine) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Row> rows;
  };
  const std::string east = "\x93\x8C";  // 東 in Shift_JIS
  const Case cases[] = {
      {"a mark-only line between CR and LF",
       east + "\n\"x\r\xEF\xBB\xBF\ny\n",
       {{1, {"東"}}, {2, {"\"x"}}, {3, {""}}, {4, {"y"}}}},
      {"an empty line between CR and LF", east + "\n\"x\r\ny\n", {{1, {"東"}}, {2, {"\"x"}}, {3, {"y"}}}},
      {"CR, mark-only line, CR LF",
       east + "\n\"x\r\xEF\xBB\xBF\r\ny\n",
       {{1, {"東"}}, {2, {"\"x"}}, {3, {""}}, {4, {"y"}}}},
      {"two mark-only lines after CR",
       east + "\n\"x\r\xEF\xBB\xBF\r\xEF\xBB\xBF\n",
       {{1, {"東"}}, {2, {"\"x"}}, {3, {""}}, {4, {""}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_file(c.content).rows, c.rows) << c.name;

  // UTF-16LE whose line 2 carries a UTF-8 mark: read as UTF-8, its byte 0D
  // is a CR inside the line's own text, not a cut, so the lines after it
  // keep their numbers (the line's record ends at that CR, as it would
  // outside an open quote).
  const std::string utf16 = std::string(
                                "\xFF\xFE"
                                "\"\0x\0\n\0",
                                8) +
                            "\xEF\xBB\xBF"
                            "p\rq" +
                            std::string("\n\0z\0\n\0", 6);
  EXPECT_EQ(read_file(utf16).rows, (std::vector<Row>{{1, {"\"x"}}, {2, {"p"}}, {3, {"z"}}}));
}

// A row whose texts are more than a cell takes fails with its line, also when
// its bytes in the file were few enough (half-width katakana: one byte in
// Shift_JIS, three in UTF-8).
TEST(ImportReader, RecordLongerThanACellFails) {
  const Reading reading = read_file("ok\n\xB1\xB2\xB3\xB4,\xB5\n", 10);
  EXPECT_EQ(reading.rows, (std::vector<Row>{{1, {"ok"}}}));
  ASSERT_TRUE(reading.failure);
  EXPECT_EQ(reading.failure->kind, ErrorKind::too_large);
  EXPECT_EQ(reading.read_error, "行が長すぎます: 2 行目の値が合わせて 10 バイトを超えています");
}

// The encoding waits for the first line with a byte above 7F.
TEST(ImportReader, EncodingIsSettledOnTheFirstLineThatIsNotAscii) {
  std::string shift_jis;
  encode_shift_jis("id,name\n\n1,日本語\n", shift_jis);
  const Reading reading = read_file(shift_jis);
  EXPECT_EQ(reading.encoding, Encoding::shift_jis);
  EXPECT_EQ(reading.rows, (std::vector<Row>{{1, {"id", "name"}}, {2, {"", ""}}, {3, {"1", "日本語"}}}));
  EXPECT_EQ(read_file("a,b\n1,2\n").encoding, Encoding::utf8);
}

}  // namespace
}  // namespace sheetlark

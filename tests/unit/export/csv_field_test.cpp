// One value as a CSV field: quoting always or only where RFC 4180 needs it,
// inner quotes doubled, line breaks escaped on request.
#include <gtest/gtest.h>

#include "export/csv_field.h"

namespace sheetlark {
namespace {

struct FieldCase {
  bool quote_all;
  bool escape_newline;
  std::string value;
  std::string field;
};

TEST(CsvField, QuotingAndLineBreakEscapes) {
  const FieldCase cases[] = {
      {false, false, "plain", "plain"},
      {false, false, "", ""},
      {true, false, "", "\"\""},
      {true, false, "He said \"hi\"", "\"He said \"\"hi\"\"\""},
      {false, false, "He said \"hi\"", "\"He said \"\"hi\"\"\""},
      {false, false, "a,b", "\"a,b\""},
      {false, false, "l1\nl2", "\"l1\nl2\""},
      {false, false, "l1\rl2", "\"l1\rl2\""},
      {false, false, "\"", "\"\"\"\""},
      {false, false, " spaced 'single' ", " spaced 'single' "},
      {false, true, "l1\r\nl2\rl3\nl4", "l1\\nl2\\nl3\\nl4"},
      {true, true, "a\n\nb", "\"a\\n\\nb\""},
      {false, true, "a,\nb", "\"a,\\nb\""},
      {false, true, "no break", "no break"},
      // A leading U+FEFF would read back as a byte order mark at the start of
      // a file written without one, and be dropped; quoted, it stays.
      {false, false,
       "\xEF\xBB\xBF"
       "first",
       "\"\xEF\xBB\xBF"
       "first\""},
      {false, false, "mid\xEF\xBB\xBF", "mid\xEF\xBB\xBF"},
  };
  for (const FieldCase& c : cases) {
    CsvFieldWriter writer({OutputEncoding::utf8, c.quote_all, c.escape_newline});
    std::string out = "prefix|";
    writer.append(c.value, out);
    EXPECT_EQ(out, "prefix|" + c.field) << "value [" << c.value << "] quote_all " << c.quote_all;
  }
}

TEST(CsvField, NullCellIsAnEmptyField) {
  // A NULL cell reaches the writer as a view without data (data() is null).
  for (const bool escape_newline : {false, true}) {
    CsvFieldWriter writer({OutputEncoding::utf8, true, escape_newline});
    std::string out;
    writer.append(std::string_view(), out);
    EXPECT_EQ(out, "\"\"");
  }
}

TEST(CsvField, QuotesAroundEncodedText) {
  // あ and U+1F600, which Shift_JIS cannot hold.
  CsvFieldWriter writer({OutputEncoding::shift_jis, true, false});
  std::string out;
  writer.append("\"\xE3\x81\x82\xF0\x9F\x98\x80\"", out);
  EXPECT_EQ(out, "\"\"\"\x82\xA0&#128512;\"\"\"");
}

}  // namespace
}  // namespace sheetlark

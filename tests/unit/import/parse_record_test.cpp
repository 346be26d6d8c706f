/*
 * Tests for splitting one CSV line into field values. parse_record reports false when the line
 * ends inside quotes. RecordScanner carries an open quoted field across line breaks, writing the
 * break bytes into the value. split_line_literally never leaves a field open and takes an unclosed
 * quote as text.
 */
#include "import/parse_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheetlark {
namespace {

using Values = std::vector<std::string>;

// Q stands for a double quote so the cases read like the file does.
std::string q(std::string text) {
  for (char& c : text) {
    if (c == 'Q') c = '"';
  }
  return text;
}

TEST(ParseRecord, SplitsFieldsAndUnquotes) {
  struct Case {
    std::string line;
    Values expected;
  };
  // A quote that does not start a field is kept as text, yet it still shields commas up to the
  // next quote, so "abQc,dQe" stays one value. A leading space makes the opening quote literal.
  const Case cases[] = {
      {q("a,Qb,cQ,d"), {"a", "b,c", "d"}},
      {q("QHe said QQhiQQQ"), {q("He said QhiQ")}},
      {q("QQ"), {""}},
      {q("QQQQ"), {q("Q")}},
      {q("abQc,dQe"), {q("abQc,dQe")}},
      {q(" QaQ"), {q(" QaQ")}},
      {"a,", {"a", ""}},
      {"", {""}},
      {",,,", {"", "", "", ""}},
      {" spaced , kept ", {" spaced ", " kept "}},
      {"x\ry", {"x"}},  // an unquoted line break ends the record
  };
  for (const Case& c : cases) {
    Values values;
    ASSERT_TRUE(parse_record(c.line, values)) << c.line;
    EXPECT_EQ(values, c.expected) << c.line;
  }
}

TEST(ParseRecord, ALineEndingInsideQuotesStaysOpen) {
  Values values;
  EXPECT_FALSE(parse_record(q("x,Qabc"), values));
}

TEST(RecordScanner, ContinuesAQuotedFieldOverLineBreaksKeepingThem) {
  RecordScanner scanner;
  scanner.start(q("1,Qfirst"));
  ASSERT_TRUE(scanner.open());
  // The break kind is written into the field as its bytes: crlf adds "\r\n" and lf adds "\n",
  // which gives the expected middle value.
  scanner.continue_with(LineBreak::crlf, "second");
  ASSERT_TRUE(scanner.open());
  scanner.continue_with(LineBreak::lf, q("thirdQ,4"));
  ASSERT_FALSE(scanner.open());
  const Values values(scanner.values().begin(), scanner.values().end());
  EXPECT_EQ(values, (Values{"1", "first\r\nsecond\nthird", "4"}));
}

TEST(SplitLineLiterally, TakesAnUnclosedQuoteAsText) {
  EXPECT_EQ(split_line_literally(q("x,Qabc")), (Values{"x", q("Qabc")}));
  // The closed quoted field "a,b" is unquoted. The unclosed quote before "c" keeps its quote
  // character, and the comma after it still splits.
  EXPECT_EQ(split_line_literally(q("Qa,bQ,Qc,d")), (Values{"a,b", q("Qc"), "d"}));
  EXPECT_EQ(split_line_literally("plain,line"), (Values{"plain", "line"}));
}

}  // namespace
}  // namespace sheetlark

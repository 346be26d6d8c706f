/*
 * Checks how a select's arguments become a page statement: make_page_request turns SelectArgs into
 * a PageRequest, page_statement renders its SQL, and decode_string_literal turns a filter's quoted
 * text into the value that is bound. The expected statements are exact strings.
 */
#include <gtest/gtest.h>

#include "invoke/page_request.h"

namespace sheetlark {
namespace {

// Filter values reach the database only as bound parameters; names are
// quoted; directions come out as keywords; equal sort values go by id.
TEST(PageStatement, BindsValuesAndQuotesNames) {
  // The table name holds a double quote, which must come out doubled inside the quoted name.
  const SelectArgs args{"Ta\"b", {"col_1", "col_2"},       100,
                        100,     {{"col_2_real", "desc"}}, {{"col_1", "LIKE", "'%a''b%'"}, {"col_2_real", ">", "'5'"}}};
  Result<PageRequest> request = make_page_request(args);
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(page_statement(*request),
            "SELECT id, ordinal, \"col_1\", \"col_2\" FROM \"Ta\"\"b\" WHERE \"col_1\" LIKE ?1 AND \"col_2_real\" > ?2 "
            "AND +deleted_at IS NULL ORDER BY \"col_2_real\" DESC, id ASC LIMIT 100 OFFSET 100");
  // The doubled quote in '%a''b%' decodes to a single quote in the bound text.
  EXPECT_EQ(request->filters[0].text, "%a'b%");
  EXPECT_EQ(request->filters[1].text, "5");
}

TEST(PageStatement, SheetOrderAndNoLimit) {
  // A limit of 0 leaves out both LIMIT and OFFSET, even with an offset of 7; with no sort, rows go
  // by ordinal.
  Result<PageRequest> request = make_page_request(SelectArgs{"T1", {"col_1"}, 7, 0, {}, {}});
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(page_statement(*request),
            "SELECT id, ordinal, \"col_1\" FROM \"T1\" WHERE +deleted_at IS NULL ORDER BY ordinal ASC, id ASC");
}

TEST(StringLiteral, TakesExactlyOneQuotedText) {
  const std::pair<const char*, const char*> good[] = {
      {"''", ""}, {"'a'", "a"}, {"''''", "'"}, {"'it''s'", "it's"}, {"'%'' OR 1=1 --%'", "%' OR 1=1 --%"}};
  for (const auto& [literal, text] : good) {
    Result<std::string> decoded = decode_string_literal(literal);
    ASSERT_TRUE(decoded.ok()) << literal;
    EXPECT_EQ(*decoded, text);
  }
  // Refused: anything but one whole quoted text, such as an unclosed quote, a trailing space, two
  // literals or a double-quoted name.
  for (const char* literal : {"", "'", "a", "'a", "a'", "'a' ", "'a''", "'a' 'b'", "'a'||'b'", "'''", "\"a\""}) {
    EXPECT_FALSE(decode_string_literal(literal).ok()) << literal;
  }
}

}  // namespace
}  // namespace sheetlark

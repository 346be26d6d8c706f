#include "import/column_typing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace sheetlark {
namespace {

TEST(NumberForm, AcceptsOnlySignDigitsAndOneFraction) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"12", 12.0},          {"-3.5", -3.5},        {"007", 7.0},
      {"0.1", 0.1},          {"1.", std::nullopt},  {".5", std::nullopt},
      {"+1", std::nullopt},  {"1e3", std::nullopt}, {"1,000", std::nullopt},
      {" 12", std::nullopt}, {"12 ", std::nullopt}, {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},  // full-width 12
      {"", std::nullopt},    {"-", std::nullopt},   {"1.2.3", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_form(c.text), c.expected) << c.text;
  }
}

TEST(NumberForm, KeepsNegativeZeroAndRoundsHugeAndTinyValues) {
  const std::optional<double> negative_zero = number_form("-0");
  ASSERT_TRUE(negative_zero);
  EXPECT_TRUE(std::signbit(*negative_zero));
  EXPECT_EQ(number_form(std::string(400, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(number_form("-" + std::string(400, '9')), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(number_form("0." + std::string(400, '0') + "1"), 0.0);
  // Correct rounding: the nearest double, as a decimal-to-binary conversion gives it.
  EXPECT_EQ(number_form("9007199254740993"), 9007199254740992.0);
}

// Each case holds a text, the number the import stores for it and the number an
// edit stores (ui/sheet/editing/cellForms.ts says why they differ); the UI's
// tests read the same file.
TEST(NumberForm, AgreesWithTheCasesSharedWithTheUi) {
  std::ifstream file(SHEETLARK_SOURCE_DIR "/tests/unit/import/number_form_cases.json");
  ASSERT_TRUE(file) << "number_form_cases.json not found";
  const nlohmann::json cases = nlohmann::json::parse(file);
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string text = c[0].get<std::string>();
    const std::optional<double> expected = c[1].is_null() ? std::nullopt : std::optional<double>(c[1].get<double>());
    EXPECT_EQ(number_form(text), expected) << text;
  }
}

TEST(DateForm, ReadsDatesAndDateTimesAsUtcSeconds) {
  const std::int64_t jan5 = 1704412800;  // 2024-01-05 00:00:00 UTC
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2024-01-05", jan5},
      {"2024-01-05 12:34:56", jan5 + 12 * 3600 + 34 * 60 + 56},
      {"1970-01-01", 0},
      {"1969-12-31", -86400},
      {"2000-02-29 23:59:59", 951868800 - 1},
      {"  2024-01-05\t", jan5},
      {"\xE3\x80\x80"
       "2024-01-05"
       "\xE3\x80\x80",
       jan5},  // ideographic spaces around
      {"2024-1-5", jan5},
      {"2024/01/05", jan5},
      {"2024\xE5\xB9\xB4"
       "1\xE6\x9C\x88"
       "5\xE6\x97\xA5",
       jan5},  // 2024年1月5日
      {"2024-02-30", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"2024-01-05 25:00:00", std::nullopt},
      {"2024-01-05 12:60:00", std::nullopt},
      {"2024-01-05T12:34:56", std::nullopt},
      {"2024-01-0512:34:56", std::nullopt},
      {"2024-01-05 12:34", jan5 + 12 * 3600 + 34 * 60},
      {"2024", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"0001-01-01", -62135596800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_form(c.text), c.expected) << c.text;
  }
}

// The same cases are checked against the UI's reading of an edited cell
// (ui/sheet/editing/cellForms.ts), so an edited date sorts among imported ones.
TEST(DateForm, AgreesWithTheCasesSharedWithTheUi) {
  std::ifstream file(SHEETLARK_SOURCE_DIR "/tests/unit/import/date_form_cases.json");
  ASSERT_TRUE(file) << "date_form_cases.json not found";
  const nlohmann::json cases = nlohmann::json::parse(file);
  ASSERT_FALSE(cases.empty());
  for (const nlohmann::json& c : cases) {
    const std::string text = c[0].get<std::string>();
    const std::optional<std::int64_t> expected =
        c[1].is_null() ? std::nullopt : std::optional<std::int64_t>(c[1].get<std::int64_t>());
    EXPECT_EQ(date_form(text), expected) << text;
  }
}

TEST(DateForm, TrimsAndSkipsOnlyWholeWhiteSpaceCharacters) {
  const std::int64_t jan5 = 1704412800;
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // E2 80 80 to E2 80 8A are white space; E2 80 followed by an ASCII byte is
  // no character at all and must not be taken for one.
  const Case cases[] = {
      {"\xE2\x80\x8A"
       "2024-01-05"
       "\xE2\x80\x80",
       jan5},
      {"2024-01-05"
       "\xE2\x80\xA8",
       jan5},
      {"\xE2\x80"
       "A2024-01-05",
       std::nullopt},
      {"2024-01-05\xE2\x80"
       "A",
       std::nullopt},
      {"2024-01-05\xE2\x80"
       "12:00:00",
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_form(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace sheetlark

// Detection of a file's encoding from its first line: byte order marks, the
// UTF-8 sample test and the EUC-JP / Shift_JIS replacement-count contest.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace sheetlark {
namespace {

using namespace std::string_literals;

struct DetectionCase {
  const char* name;
  std::string first_line;
  Encoding encoding;
  std::size_t bom_length;
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class DetectEncoding : public testing::TestWithParam<DetectionCase> {};

TEST_P(DetectEncoding, SettlesEncodingAndBom) {
  const DetectionCase& c = GetParam();
  const DetectedEncoding detected = detect_encoding(c.first_line);
  EXPECT_EQ(detected.encoding, c.encoding);
  EXPECT_EQ(detected.bom_length, c.bom_length);
}

const std::string aiu_shift_jis = "\x82\xA0\x82\xA2\x82\xA4";  // "あいう"
// "東京都": the FE and the lead bytes above DF break Shift_JIS.
const std::string tokyo_to_euc_jp = "\xC5\xEC\xB5\xFE\xC5\xD4";

// A well-formed UTF-8 line longer than the 2048-byte sample whose byte 2048
// falls inside "あ" (3 bytes): 2047 ASCII bytes, then "あ".
std::string utf8_line_cut_inside_character() { return std::string(2047, 'a') + "\xE3\x81\x82" + ",x"; }

INSTANTIATE_TEST_SUITE_P(
    FirstLines, DetectEncoding,
    testing::Values(
        DetectionCase{"utf8_bom",
                      "\xEF\xBB\xBF"
                      "a,b",
                      Encoding::utf8, 3},
        DetectionCase{"utf8_bom_then_utf16_bom", "\xEF\xBB\xBF\xFF\xFE", Encoding::utf8, 3},
        DetectionCase{"utf16le_bom",
                      "\xFF\xFE"
                      "a\0"s,
                      Encoding::utf16le, 2},
        DetectionCase{"utf16be_bom", "\xFE\xFF\0a"s, Encoding::utf16be, 2},
        DetectionCase{"utf16le_bom_alone", "\xFF\xFE", Encoding::utf16le, 2},
        DetectionCase{"utf16be_bom_alone", "\xFE\xFF", Encoding::utf16be, 2},
        // EF BB is no mark: as a sample it is cut UTF-8, and in EUC-JP a
        // valid kanji pair while Shift_JIS has no character for it.
        DetectionCase{"ef_bb_only", "\xEF\xBB", Encoding::euc_jp, 0},
        DetectionCase{"empty_line", "", Encoding::utf8, 0},
        DetectionCase{"ascii_header", "id,name,price", Encoding::utf8, 0},
        DetectionCase{"utf16_without_bom_reads_as_utf8", "a\0,\0b\0"s, Encoding::utf8, 0},
        DetectionCase{"utf8_japanese", "\xE5\x90\x8D\xE5\x89\x8D,\xE5\x80\xA4", Encoding::utf8, 0},
        DetectionCase{"shift_jis", "id," + aiu_shift_jis, Encoding::shift_jis, 0},
        DetectionCase{"euc_jp", "id," + tokyo_to_euc_jp, Encoding::euc_jp, 0},
        // EUC-JP bytes all within A1-DF are half-width katakana to Shift_JIS,
        // which then has no replacement characters and wins the tie.
        DetectionCase{"euc_jp_in_katakana_range_reads_as_shift_jis", "\xB0\xA1\xB0\xA2", Encoding::shift_jis, 0},
        // One error each way (lone FF): the tie goes to Shift_JIS.
        DetectionCase{"tie_goes_to_shift_jis",
                      "\xFF"
                      "abc",
                      Encoding::shift_jis, 0},
        DetectionCase{"line_cut_inside_utf8_character", utf8_line_cut_inside_character(), Encoding::utf8, 0},
        // A line that itself ends inside a character is not well-formed UTF-8
        // (E3 81 is then a kanji in Shift_JIS and an error in EUC-JP).
        DetectionCase{"short_line_ending_inside_character", "abc\xE3\x81", Encoding::shift_jis, 0},
        // Only the first 2048 bytes count: an invalid byte after them does not.
        DetectionCase{"invalid_byte_after_sample", std::string(2048, 'a') + "\xFF", Encoding::utf8, 0},
        DetectionCase{"invalid_byte_in_sample_of_long_line", std::string(2047, 'a') + "\xFF" + std::string(10, 'b'),
                      Encoding::shift_jis, 0}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// Line by line: lines of pure ASCII leave the choice open, the first line with
// a byte above 7F decides by the rules above, and only the file's first bytes
// can be a byte order mark.
TEST(SettleEncoding, WaitsWhileLinesArePureAscii) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::optional<Encoding> encoding;  // none: still open after every line
    std::size_t deciding_line;
    std::size_t bom_length;
  };
  const std::string utf8_japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // "日本"
  const Case cases[] = {
      {"shift_jis_under_ascii_header", {"id,name,price", "1," + aiu_shift_jis + ",100"}, Encoding::shift_jis, 1, 0},
      {"euc_jp_under_ascii_header", {"id,name", "", "2," + tokyo_to_euc_jp}, Encoding::euc_jp, 2, 0},
      {"utf8_under_ascii_header", {"id,name", "1," + utf8_japanese}, Encoding::utf8, 1, 0},
      {"empty_first_line", {"", aiu_shift_jis}, Encoding::shift_jis, 1, 0},
      {"pure_ascii_throughout", {"a,b", "", "1,2"}, std::nullopt, 0, 0},
      {"first_deciding_line_wins", {"a", aiu_shift_jis, utf8_japanese}, Encoding::shift_jis, 1, 0},
      {"utf8_bom_decides_at_once",
       {"\xEF\xBB\xBF"
        "id",
        aiu_shift_jis},
       Encoding::utf8,
       0,
       3},
      {"utf16le_bom_decides_at_once",
       {"\xFF\xFE"
        "a\0"s,
        "b\0"s},
       Encoding::utf16le,
       0,
       2},
      // On a later line these bytes are text, not a mark.
      {"utf8_bom_bytes_on_later_line",
       {"id",
        "\xEF\xBB\xBF"
        "x"},
       Encoding::utf8,
       1,
       0},
      {"utf16_bom_bytes_on_later_line",
       {"id",
        "\xFF\xFE"
        "x"},
       Encoding::shift_jis,
       1,
       0},
  };
  for (const Case& c : cases) {
    std::optional<DetectedEncoding> settled;
    std::size_t line = 0;
    for (; line < c.lines.size() && !settled; ++line) settled = settle_encoding(c.lines[line], line == 0);
    if (!c.encoding) {
      EXPECT_FALSE(settled) << c.name;
      continue;
    }
    ASSERT_TRUE(settled) << c.name;
    EXPECT_EQ(settled->encoding, *c.encoding) << c.name;
    EXPECT_EQ(line - 1, c.deciding_line) << c.name;
    EXPECT_EQ(settled->bom_length, c.bom_length) << c.name;
  }
}

}  // namespace
}  // namespace sheetlark

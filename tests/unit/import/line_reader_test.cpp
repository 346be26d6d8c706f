#include "import/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sheetlark {
namespace {

struct Line {
  std::string bytes;
  LineBreak kind;
  bool operator==(const Line&) const = default;
};

std::vector<Line> read_all(const std::string& content, std::size_t block_size = kBlockSize) {
  std::istringstream in(content);
  std::vector<Line> lines;
  LineReader reader(block_size);
  Status status = reader.read(in, [&](std::string_view line, LineBreak kind) {
    lines.push_back({std::string(line), kind});
    return true;
  });
  EXPECT_TRUE(status.ok());
  return lines;
}

TEST(LineReader, CutsAtCrLfAndCrLfMixed) {
  const std::vector<Line> expected = {
      {"a", LineBreak::cr}, {"b", LineBreak::lf}, {"c", LineBreak::crlf}, {"d", LineBreak::lf}, {"", LineBreak::cr},
      {"e", LineBreak::none}};
  EXPECT_EQ(read_all("a\rb\nc\r\nd\n\re"), expected);
}

TEST(LineReader, EndOfFileGivesNoPhantomLine) {
  EXPECT_TRUE(read_all("").empty());
  EXPECT_EQ(read_all("x\n"), (std::vector<Line>{{"x", LineBreak::lf}}));
  // A lone CR as the very last byte still ends its line.
  EXPECT_EQ(read_all("x\r"), (std::vector<Line>{{"x", LineBreak::cr}}));
  EXPECT_EQ(read_all("\n"), (std::vector<Line>{{"", LineBreak::lf}}));
}

TEST(LineReader, CrLfSplitAcrossBlocksIsOneBreak) {
  // Every block size from 1 to the whole text puts the cut somewhere else.
  const std::string text = "ab\r\ncd\r\nef\rgh\n";
  const std::vector<Line> expected = {
      {"ab", LineBreak::crlf}, {"cd", LineBreak::crlf}, {"ef", LineBreak::cr}, {"gh", LineBreak::lf}};
  for (std::size_t block = 1; block <= text.size(); ++block) {
    EXPECT_EQ(read_all(text, block), expected) << "block size " << block;
  }
}

TEST(LineReader, Utf16FindsBreaksByCodeUnit) {
  // FF FE, then "A" U+0D41 U+3000 CR LF "B" LF "C": the bytes 0D 00 inside
  // 41 0D 00 30 are at an odd offset and are no line break.
  const std::string le("\xFF\xFE" "A\x00" "\x41\x0D" "\x00\x30" "\x0D\x00\x0A\x00" "B\x00" "\x0A\x00" "C\x00", 18);
  for (std::size_t block = 1; block <= le.size(); ++block) {
    const std::vector<Line> lines = read_all(le, block);
    ASSERT_EQ(lines.size(), 3u) << "block size " << block;
    EXPECT_EQ(lines[0], (Line{std::string("\xFF\xFE" "A\x00\x41\x0D\x00\x30", 8), LineBreak::crlf}));
    EXPECT_EQ(lines[1], (Line{std::string("B\x00", 2), LineBreak::lf}));
    EXPECT_EQ(lines[2], (Line{std::string("C\x00", 2), LineBreak::none}));
  }
  const std::string be("\xFE\xFF" "\x00" "A" "\x00\x0D\x00\x0A" "\x00" "B" "\x00\x0D", 12);
  const std::vector<Line> lines = read_all(be, 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, LineBreak::crlf);
  EXPECT_EQ(lines[1], (Line{std::string("\x00" "B", 2), LineBreak::cr}));
}

TEST(LineReader, ModeIsChosenFromTheFirstTwoBytesOnly) {
  std::istringstream in(std::string("a\n\xFF\xFE", 4));
  LineReader reader;
  ASSERT_TRUE(reader.read(in, [](std::string_view, LineBreak) { return true; }).ok());
  EXPECT_EQ(reader.mode(), LineMode::bytes);
}

}  // namespace
}  // namespace sheetlark

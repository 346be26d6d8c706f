#include "import/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
  const std::vector<Line> expected = {{"a", LineBreak::cr}, {"b", LineBreak::lf}, {"c", LineBreak::crlf},
                                      {"d", LineBreak::lf}, {"", LineBreak::cr},  {"e", LineBreak::none}};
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
  const std::string le(
      "\xFF\xFE"
      "A\x00"
      "\x41\x0D"
      "\x00\x30"
      "\x0D\x00\x0A\x00"
      "B\x00"
      "\x0A\x00"
      "C\x00",
      18);
  for (std::size_t block = 1; block <= le.size(); ++block) {
    const std::vector<Line> lines = read_all(le, block);
    ASSERT_EQ(lines.size(), 3u) << "block size " << block;
    EXPECT_EQ(lines[0], (Line{std::string("\xFF\xFE"
                                          "A\x00\x41\x0D\x00\x30",
                                          8),
                              LineBreak::crlf}));
    EXPECT_EQ(lines[1], (Line{std::string("B\x00", 2), LineBreak::lf}));
    EXPECT_EQ(lines[2], (Line{std::string("C\x00", 2), LineBreak::none}));
  }
  const std::string be(
      "\xFE\xFF"
      "\x00"
      "A"
      "\x00\x0D\x00\x0A"
      "\x00"
      "B"
      "\x00\x0D",
      12);
  const std::vector<Line> lines = read_all(be, 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, LineBreak::crlf);
  EXPECT_EQ(lines[1], (Line{std::string("\x00"
                                        "B",
                                        2),
                            LineBreak::cr}));
}

// A source that answers at most `chunk` bytes per read, as a pipe does.
LineReader::ByteSource trickle(const std::string& content, std::size_t chunk) {
  return [&content, chunk, at = std::size_t{0}](char* into, std::size_t size) mutable -> Result<std::size_t> {
    const std::size_t n = std::min({size, chunk, content.size() - at});
    std::memcpy(into, content.data() + at, n);
    at += n;
    return n;
  };
}

TEST(LineReader, ShortReadsGiveTheSameLines) {
  const std::string text = "ab\r\ncd\r\nef\rgh\n\rij";
  const std::vector<Line> expected = read_all(text);
  for (std::size_t chunk = 1; chunk <= 4; ++chunk) {
    std::vector<Line> lines;
    LineReader reader(8);
    ASSERT_TRUE(reader
                    .read(trickle(text, chunk),
                          [&](std::string_view line, LineBreak kind) {
                            lines.push_back({std::string(line), kind});
                            return true;
                          })
                    .ok());
    EXPECT_EQ(lines, expected) << "reads of " << chunk;
  }
}

// However long a line, each byte is looked at once and moved to the front of
// the buffer at most once, and the buffer stays within about twice the
// longest line and a block.
TEST(LineReader, LongLinesAreScannedOnce) {
  struct Case {
    const char* name;
    std::string content;
    std::size_t block;
    std::size_t longest_line;
  };
  std::string utf16(2 + 2 * 50000 + 4, '\0');
  utf16[0] = '\xFF';
  utf16[1] = '\xFE';
  for (std::size_t i = 2; i < 2 + 2 * 50000; i += 2) utf16[i] = 'a';
  utf16.replace(utf16.size() - 4, 4, std::string("\r\0\n\0", 4));
  std::string crlf_lines;
  for (int i = 0; i < 200; ++i) crlf_lines += std::string(997, 'c') + "\r\n";
  const Case cases[] = {
      {"one line of 100000 bytes", std::string(100000, 'x') + "\ny", 64, 100000},
      {"lines of 999 bytes, CR LF split by blocks", crlf_lines, 7, 999},
      {"utf16 line of 50000 units", utf16, 64, 2 + 2 * 50000},
      {"short lines", std::string(20000, '\n'), 64, 0},
  };
  for (const Case& c : cases) {
    LineReader reader(c.block);
    ASSERT_TRUE(
        reader.read(trickle(c.content, c.content.size()), [](std::string_view, LineBreak) { return true; }).ok())
        << c.name;
    EXPECT_EQ(reader.cost().scanned, c.content.size()) << c.name;
    EXPECT_LE(reader.cost().moved, c.content.size()) << c.name;
    EXPECT_LE(reader.cost().held, 2 * (c.longest_line + c.block + 4)) << c.name;
  }
}

// A line longer than the limit fails the reading with its number, as soon as
// the reader has more of it than the limit: a file that never ends a line
// cannot fill the memory.
TEST(LineReader, LineLongerThanTheLimitFails) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t failing_line;  // 0: read to the end
  };
  const Case cases[] = {
      {"line of exactly the limit", "0123456789\nabc", 0},
      {"line one byte longer", "ok\n0123456789A\nabc", 2},
      {"unfinished line one byte longer", "ok\r\n0123456789A", 2},
      {"last line of exactly the limit", "ok\n0123456789", 0},
      {"line that never ends", "ok\n" + std::string(100000, 'z'), 2},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {4, 64}) {
      LineReader reader(block, 10);
      std::vector<std::string> lines;
      const Status status = reader.read(trickle(c.content, block), [&](std::string_view line, LineBreak) {
        lines.emplace_back(line);
        return true;
      });
      if (c.failing_line == 0) {
        EXPECT_TRUE(status.ok()) << c.name;
        continue;
      }
      ASSERT_FALSE(status.ok()) << c.name << ", block " << block;
      EXPECT_EQ(status.kind(), ErrorKind::too_large) << c.name;
      EXPECT_EQ(status.error(), line_too_long_text(c.failing_line, 10)) << c.name;
      EXPECT_EQ(lines.size(), c.failing_line - 1) << c.name;
      EXPECT_LE(reader.cost().held, 10 + block + 4) << c.name << ", block " << block;
    }
  }
  EXPECT_EQ(line_too_long_text(3, 1000000000), "行が長すぎます: 3 行目が 1000000000 バイトを超えています");
}

TEST(LineReader, ModeIsChosenFromTheFirstTwoBytesOnly) {
  std::istringstream in(std::string("a\n\xFF\xFE", 4));
  LineReader reader;
  ASSERT_TRUE(reader.read(in, [](std::string_view, LineBreak) { return true; }).ok());
  EXPECT_EQ(reader.mode(), LineMode::bytes);
}

}  // namespace
}  // namespace sheetlark

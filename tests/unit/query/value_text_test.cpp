// The console's texts for reals, malformed UTF-8 and blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "../support/sheet_fixture.h"
#include "query/value_text.h"

namespace sheetlark {
namespace {

// Each case pairs a double with the exact text expected: the fewest digits that read back as the
// same double, always written out in full with no exponent. So 1e21 becomes a 1 and 21 zeros, and
// 5e-324 becomes a fraction with 323 zeros before the 5. Signed zero keeps its sign. The literal
// 9007199254740993.0 already rounds to the double 9007199254740992, so that is the text expected.
TEST(RealText, ShortestPlainNotation) {
  const std::pair<double, std::string> cases[] = {
      {3.0, "3"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {-1234.5, "-1234.5"},
      {1e21, "1" + std::string(21, '0')},
      {1e-7, "0.0000001"},
      {-1.5e-5, "-0.000015"},
      {1.2345e20, "123450000000000000000"},
      {123456.789, "123456.789"},
      {0.30000000000000004, "0.30000000000000004"},
      {9007199254740993.0, "9007199254740992"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
      {-0.0, "-0"},
      {0.0, "0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(real_text(value), text) << value;
}

// Random 64-bit patterns taken as doubles reach subnormals and extreme exponents that hand-picked
// cases miss. The fixed seed keeps every run the same.
TEST(RealText, ReadsBackAsTheSameDouble) {
  std::mt19937_64 bits(20240611);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t pattern = bits();
    double value;
    // memcpy moves the bits in a way the language defines, unlike a pointer cast between integer
    // and double.
    std::memcpy(&value, &pattern, sizeof value);
    // NaN never compares equal, even to itself, and infinities print as words strtod is not asked
    // to read back here, so only finite values are checked.
    if (!std::isfinite(value)) continue;
    const std::string text = real_text(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

// A sequence cut short at the end of the input, or just before an ASCII byte, yields one
// replacement. Overlong, surrogate and out-of-range forms and lone continuation bytes yield one
// replacement per byte. The embedded NUL passes through unchanged because the std::string carries
// its own length.
TEST(ValidUtf8, MalformedSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain \xE3\x81\x82 \xF0\x9F\x98\x80", "plain \xE3\x81\x82 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE3\x81", r},  // cut short at the end: one replacement
      {"\xE3\x81"
       "a",
       r + "a"},                            // cut short before ASCII
      {"\xC0\xAF", r + r},                  // overlong form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\x80\x80", r + r},                  // lone continuation bytes
      {"\xF0\x9F\x98"
       "\xE3\x81\x82",
       r + "\xE3\x81\x82"},
      {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(valid_utf8(bytes), text);
}

// Bytes are read as unsigned, so a byte with the top bit set prints as 255, not -1. An empty blob
// gives the empty brackets.
TEST(BlobText, BytesAsUnsignedNumbers) {
  EXPECT_EQ(blob_text(std::string("\x00\xFF", 2)), "[0, 255]");
  EXPECT_EQ(blob_text(""), "[]");
  EXPECT_EQ(blob_text("\x7F"), "[127]");
}

// The bound decides whether a value is converted at all, so it must never be
// below the text it stands for.
TEST(ColumnTextSizeBound, IsNeverBelowTheText) {
  DbManager db = testing::make_memory_db();
  const char* expressions[] = {
      "NULL",
      "0",
      "-9223372036854775808",
      "5e-324",
      "-1.7976931348623157e308",
      "-0.0",
      "9e999",
      "'plain'",
      "CAST(x'FF80C0' AS TEXT)",
      "CAST(x'E381' AS TEXT)",
      "x''",
      "x'FFFF00'",
      "zeroblob(3)",
  };
  // The list covers NULL, the widest integer and reals, infinity from 9e999, malformed text cast
  // from blobs, and empty, mixed and zero-filled blobs. The bound only has to be at least the
  // converted size, not equal to it.
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    testing::check(with_connection(*db.connection, kPoisonedLockText, [&](sqlite3* connection) -> Status {
      Result<Statement> stmt = prepare(connection, std::string("SELECT ") + expression);
      // A failed prepare is handed back as its failure instead of stepping a statement that does
      // not exist.
      if (!stmt) return stmt.failure();
      // The statement must stand on its row before its column can be measured.
      EXPECT_EQ(sqlite3_step(stmt->get()), SQLITE_ROW);
      const std::size_t bound = column_text_size_bound(stmt->get(), 0);
      EXPECT_GE(bound, column_text(stmt->get(), 0).size());
      return {};
    }));
  }
}

}  // namespace
}  // namespace sheetlark

#include "import/column_typing.h"

#include <charconv>
#include <limits>

namespace sheetlark {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Length in bytes of a Unicode White_Space character at the start (or, with
// `backwards`, at the end) of `s`, or 0.
std::size_t white_space_at(std::string_view s, bool backwards) {
  if (s.empty()) return 0;
  const unsigned char last = static_cast<unsigned char>(backwards ? s.back() : s.front());
  if (last == ' ' || (last >= 0x09 && last <= 0x0D)) return 1;
  // Multi-byte white space: U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
  // U+2029, U+202F, U+205F, U+3000.
  for (std::size_t len : {std::size_t{2}, std::size_t{3}}) {
    if (s.size() < len) break;
    std::string_view c = backwards ? s.substr(s.size() - len) : s.substr(0, len);
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(c[i]); };
    if (len == 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (len == 3) {
      if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
      if (b(0) == 0xE2 && b(1) == 0x80 &&
          ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
        return 3;
      }
      if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
      if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    }
  }
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  while (std::size_t n = white_space_at(s, false)) s.remove_prefix(n);
  while (std::size_t n = white_space_at(s, true)) s.remove_suffix(n);
  return s;
}

// Reads `min`..`max` ASCII digits at `pos`.
bool read_number(std::string_view s, std::size_t& pos, std::size_t min, std::size_t max, unsigned& out) {
  std::size_t count = 0;
  out = 0;
  while (pos < s.size() && count < max && is_digit(s[pos])) {
    out = out * 10 + static_cast<unsigned>(s[pos] - '0');
    ++pos;
    ++count;
  }
  return count >= min;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// The kanji of a date written the Japanese way, 2023年9月8日, in UTF-8.
constexpr std::string_view kYear = "\xE5\xB9\xB4";   // 年
constexpr std::string_view kMonth = "\xE6\x9C\x88";  // 月
constexpr std::string_view kDay = "\xE6\x97\xA5";    // 日

bool expect_text(std::string_view s, std::size_t& pos, std::string_view expected) {
  if (s.substr(pos, expected.size()) != expected) return false;
  pos += expected.size();
  return true;
}

}  // namespace

std::optional<double> number_form(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') ++pos;
  const std::size_t int_begin = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  if (pos == int_begin) return std::nullopt;
  if (pos < text.size()) {
    if (text[pos] != '.') return std::nullopt;
    const std::size_t frac_begin = ++pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    if (pos == frac_begin || pos != text.size()) return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Out of range is either overflow (a non-zero integer part) or underflow.
    bool nonzero_integer = false;
    for (std::size_t i = int_begin; i < text.size() && is_digit(text[i]); ++i) nonzero_integer |= text[i] != '0';
    const bool negative = text[0] == '-';
    if (nonzero_integer)
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return negative ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> date_form(std::string_view text) {
  const std::string_view s = trim_white_space(text);
  // The shortest accepted text is "YYYY-M-D" (or with slashes): anything
  // shorter than 8 bytes or not starting with a digit is rejected before
  // parsing.
  if (s.size() < 8 || !is_digit(s[0])) return std::nullopt;
  std::size_t pos = 0;
  unsigned year = 0, month = 0, day = 0;
  if (!read_number(s, pos, 4, 4, year)) return std::nullopt;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '/')) {
    // Both separators the same: 2024-01-05 or 2024/01/05, never 2024-01/05.
    const char separator = s[pos++];
    if (!read_number(s, pos, 1, 2, month) || !expect(s, pos, separator) || !read_number(s, pos, 1, 2, day)) {
      return std::nullopt;
    }
  } else if (!expect_text(s, pos, kYear) || !read_number(s, pos, 1, 2, month) || !expect_text(s, pos, kMonth) ||
             !read_number(s, pos, 1, 2, day) || !expect_text(s, pos, kDay)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  const std::int64_t midnight = days_from_civil(year, month, day) * 86400;
  if (pos == s.size()) return midnight;

  // A time follows after at least one white space character: hours and
  // minutes, and optionally seconds.
  std::size_t gap = 0;
  while (std::size_t n = white_space_at(s.substr(pos), false)) {
    pos += n;
    ++gap;
  }
  if (gap == 0) return std::nullopt;
  unsigned hour = 0, minute = 0, second = 0;
  if (!read_number(s, pos, 1, 2, hour) || !expect(s, pos, ':') || !read_number(s, pos, 1, 2, minute)) {
    return std::nullopt;
  }
  if (pos < s.size() && (!expect(s, pos, ':') || !read_number(s, pos, 1, 2, second))) return std::nullopt;
  if (pos != s.size() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return midnight + hour * 3600 + minute * 60 + second;
}

}  // namespace sheetlark

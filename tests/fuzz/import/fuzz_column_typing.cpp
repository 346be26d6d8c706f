// Fuzz target for the number and date forms of a cell text, each against a
// reference built another way:
// - number_form: the text matches -?digits(.digits)? exactly when it has a
//   form, and the form is what the C library's strtod makes of it (correctly
//   rounded, infinity past the largest double, zero or a subnormal below the
//   smallest), compared bit for bit;
// - date_form: the text, trimmed of Unicode white space by code point, is
//   "YYYY-M-D", "YYYY/M/D" or "YYYY年M月D日", alone or followed by "h:m" or
//   "h:m:s" (one or two digits after the year, any run of white space before
//   the time) exactly when it has a form, and the form is the std::chrono count
//   of seconds for that moment.
// The input is one cell text.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz_support.h"
#include "import/column_typing.h"

namespace sheetlark {
namespace {

using fuzz::escaped;

bool digit(char c) { return c >= '0' && c <= '9'; }

bool number_pattern(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < s.size() && digit(s[i])) ++i;
  if (i == digits) return false;
  if (i == s.size()) return true;
  if (s[i++] != '.') return false;
  const std::size_t fraction = i;
  while (i < s.size() && digit(s[i])) ++i;
  return i > fraction && i == s.size();
}

void check_number(std::string_view text) {
  const std::optional<double> form = number_form(text);
  if (!number_pattern(text)) {
    FUZZ_CHECK(!form, "a number form for " + escaped(text));
    return;
  }
  const std::string terminated(text);
  const double expected = std::strtod(terminated.c_str(), nullptr);
  FUZZ_CHECK(form.has_value(), "no number form for " + escaped(text));
  FUZZ_CHECK(std::memcmp(&*form, &expected, sizeof expected) == 0,
             escaped(text) + " gave " + std::to_string(*form) + ", strtod " + std::to_string(expected));
}

bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code points of well-formed UTF-8 with their byte offsets; a byte that
// starts no well-formed sequence counts as a character of its own that is
// not white space.
struct Character {
  char32_t code_point;
  std::size_t begin, end;
};

std::vector<Character> characters(std::string_view s) {
  std::vector<Character> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t length = b < 0x80                 ? 1
                         : b >= 0xC2 && b <= 0xDF ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool ok = length > 0 && i + length <= s.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    if (ok &&
        ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back({0xFFFFFFFF, i, i + 1});
      ++i;
    } else {
      out.push_back({c, i, i + length});
      i += length;
    }
  }
  return out;
}

std::optional<std::int64_t> reference_date(std::string_view text) {
  const std::vector<Character> all = characters(text);
  std::size_t first = 0, last = all.size();
  while (first < last && white_space(all[first].code_point)) ++first;
  while (last > first && white_space(all[last - 1].code_point)) --last;
  if (first == last) return std::nullopt;
  const std::vector<Character> chars(all.begin() + static_cast<std::ptrdiff_t>(first),
                                     all.begin() + static_cast<std::ptrdiff_t>(last));
  std::size_t at = 0;
  auto number = [&](std::size_t min, std::size_t max, int& value) {
    std::size_t count = 0;
    value = 0;
    while (at < chars.size() && count < max && chars[at].code_point >= '0' && chars[at].code_point <= '9') {
      value = value * 10 + static_cast<int>(chars[at].code_point - '0');
      ++at;
      ++count;
    }
    return count >= min;
  };
  auto literal = [&](char32_t c) {
    if (at >= chars.size() || chars[at].code_point != c) return false;
    ++at;
    return true;
  };
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  if (!number(4, 4, y)) return std::nullopt;
  const bool hyphens = literal('-');
  const bool slashes = !hyphens && literal('/');
  if (hyphens || slashes) {
    const char32_t separator = hyphens ? U'-' : U'/';
    if (!number(1, 2, m) || !literal(separator) || !number(1, 2, d)) return std::nullopt;
  } else if (!literal(U'年') || !number(1, 2, m) || !literal(U'月') || !number(1, 2, d) || !literal(U'日')) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                         std::chrono::day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  const std::int64_t midnight =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::sys_days{date}.time_since_epoch()).count();
  if (at == chars.size()) return midnight;
  const std::size_t gap = at;
  while (at < chars.size() && white_space(chars[at].code_point)) ++at;
  if (at == gap) return std::nullopt;
  if (!number(1, 2, hh) || !literal(':') || !number(1, 2, mm)) return std::nullopt;
  if (at < chars.size() && (!literal(':') || !number(1, 2, ss))) return std::nullopt;
  if (at != chars.size()) return std::nullopt;
  if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
  return midnight + hh * 3600 + mm * 60 + ss;
}

void check_date(std::string_view text) {
  const std::optional<std::int64_t> form = date_form(text);
  const std::optional<std::int64_t> expected = reference_date(text);
  FUZZ_CHECK(form == expected, escaped(text) + " gave " + (form ? std::to_string(*form) : "none") + ", expected " +
                                   (expected ? std::to_string(*expected) : "none"));
}

}  // namespace
}  // namespace sheetlark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sheetlark::check_number(text);
  sheetlark::check_date(text);
  return 0;
}

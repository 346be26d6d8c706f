// Number() of a string as ECMAScript defines it (StringToNumber): the
// grammar is checked here, and the decimal value is converted by from_chars,
// which rounds correctly as the web view does and, unlike strtod, does not
// depend on the process's locale.
#include "query/script_number.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace sheetlark {

namespace {

// The length of the white-space character or line break at the start of
// `s` (0 when there is none): tab, vertical tab, form feed, space, no-break
// space, the byte order mark, the other space separators, LF, CR, and the
// line and paragraph separators.
std::size_t space_at(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x09 || b == 0x0A || b == 0x0B || b == 0x0C || b == 0x0D || b == 0x20) return 1;
  if (b < 0xC2 || s.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(s[1]);
  if (b == 0xC2) return b1 == 0xA0 ? 2 : 0;
  if (s.size() < 3) return 0;
  const auto b2 = static_cast<unsigned char>(s[2]);
  const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
  if ((b & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  const bool space = c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
                     c == 0x205F || c == 0x3000 || c == 0xFEFF;
  return space ? 3 : 0;
}

std::string_view trimmed(std::string_view s) {
  for (std::size_t n; (n = space_at(s)) > 0;) s.remove_prefix(n);
  // From the end: the candidates are one byte, or three (E1/E2/E3/EF ...), or two (C2 A0).
  while (!s.empty()) {
    if (std::size_t n = s.size() >= 3 ? space_at(s.substr(s.size() - 3)) : 0; n == 3) {
      s.remove_suffix(3);
    } else if (std::size_t m = s.size() >= 2 ? space_at(s.substr(s.size() - 2)) : 0; m == 2) {
      s.remove_suffix(2);
    } else if (space_at(s.substr(s.size() - 1)) == 1) {
      s.remove_suffix(1);
    } else {
      break;
    }
  }
  return s;
}

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

// 0x, 0o or 0b followed by at least one digit of its base.
std::optional<double> prefixed_integer(std::string_view s, int base) {
  if (s.empty()) return std::nullopt;
  std::uint64_t exact = 0;
  double value = 0;
  bool wide = false;
  for (char c : s) {
    const int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    if (!wide && exact > (std::numeric_limits<std::uint64_t>::max() - d) / base) {
      wide = true;
      value = static_cast<double>(exact);
    }
    if (wide)
      value = value * base + d;
    else
      exact = exact * base + d;
  }
  return wide ? value : static_cast<double>(exact);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An unsigned decimal literal: digits with an optional point (a digit on at
// least one side) and an optional exponent, nothing else.
std::optional<double> decimal(std::string_view s) {
  std::size_t i = 0;
  std::size_t whole = 0, fraction = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++whole;
  // Where the first significant digit stands against the point, for a value
  // too large or too small for a double.
  long magnitude = 0;
  {
    std::size_t lead = 0;
    while (lead < whole && s[lead] == '0') ++lead;
    magnitude = static_cast<long>(whole - lead);
  }
  bool all_zero = true;
  for (std::size_t k = 0; k < whole; ++k) all_zero = all_zero && s[k] == '0';
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i, ++fraction;
    if (magnitude == 0) {
      std::size_t lead = start;
      while (lead < i && s[lead] == '0') ++lead;
      magnitude = -static_cast<long>(lead - start);
    }
    for (std::size_t k = start; k < i; ++k) all_zero = all_zero && s[k] == '0';
  }
  if (whole + fraction == 0) return std::nullopt;
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) {
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (error == std::errc() && end == s.data() + s.size()) return value;
  if (error != std::errc::result_out_of_range) return std::nullopt;
  if (all_zero) return 0.0;
  return magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::optional<double> script_number(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return 0.0;
  if (s.size() > 2 && s[0] == '0') {
    const char p = s[1];
    if (p == 'x' || p == 'X') return prefixed_integer(s.substr(2), 16);
    if (p == 'o' || p == 'O') return prefixed_integer(s.substr(2), 8);
    if (p == 'b' || p == 'B') return prefixed_integer(s.substr(2), 2);
  }
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::optional<double> value;
  if (s == "Infinity")
    value = std::numeric_limits<double>::infinity();
  else
    value = decimal(s);
  if (value && negative) *value = -*value;
  return value;
}

}  // namespace sheetlark

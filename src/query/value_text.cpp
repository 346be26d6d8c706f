/*
 * Turns each SQLite column value into the text shown for it, and bounds that text's size in
 * advance. column_text picks among real_text, valid_utf8, blob_text and the integer's decimal form
 * by storage type, and column_text_size_bound follows the same choice.
 */
#include "query/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/encoding.h"

namespace sheetlark {

std::string real_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";

  // Shortest round-trip digits, always as d.ddde±x, then moved into place.
  char buffer[64];
  // Trace for 1234.5: to_chars gives 1.2345e+03, so the mantissa is 1.2345 and the exponent 3.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e_pos = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e_pos);
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e_pos + 1);
  // from_chars does not accept a leading '+', so it is dropped; a '-' is read as part of the
  // number.
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  std::string out;
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  // The decimal point stands after `point` digits.
  const long point = static_cast<long>(exponent) + 1;
  const long count = static_cast<long>(digits.size());
  // With digits 12345 and point 4 (1234.5), the last branch gives 1234.5. 1e-7 has point -6 and
  // takes this branch, giving "0.", six zeros and 1. 1e21 has point 22 against one digit and takes
  // the middle branch, appending 21 zeros.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string valid_utf8(std::string_view bytes) { return decode_line(bytes, Encoding::utf8); }

std::string blob_text(std::string_view bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += "]";
  return out;
}

std::string column_text(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return std::to_string(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return real_text(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // The size is read after the text, as SQLite requires, because fetching the text may convert
      // the value and the size must count the converted bytes.
      const int size = sqlite3_column_bytes(stmt, column);
      if (text == nullptr) return {};
      return valid_utf8(std::string_view(text, static_cast<std::size_t>(size)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      // An empty blob gives a null pointer, which becomes an empty view and so "[]".
      return blob_text(data == nullptr ? std::string_view() : std::string_view(data, static_cast<std::size_t>(size)));
    }
    default: return {};
  }
}

std::size_t column_text_size_bound(sqlite3_stmt* stmt, int column) {
  // A double in plain notation: up to 309 digits before the point (1.8e308)
  // or 323 zeros and 17 digits after it (4.9e-324), and a sign.
  constexpr std::size_t kRealTextMax = 350;
  const auto bytes = [&] { return static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)); };
  switch (sqlite3_column_type(stmt, column)) {
    // The longest int64 text, -9223372036854775808, has 20 characters.
    case SQLITE_INTEGER: return 20;
    case SQLITE_FLOAT: return kRealTextMax;
    // Each malformed byte may become a three-byte U+FFFD.
    case SQLITE_TEXT: return 3 * bytes();
    // "255, " per byte, and the brackets.
    case SQLITE_BLOB: return 5 * bytes() + 2;
    // NULL shows as the empty text, so its bound is 0.
    default: return 0;
  }
}

}  // namespace sheetlark

/*
 * Reads SQLite result columns into SqlValue, binds them back, and orders them as SQLite orders
 * mixed values under its binary collation: NULL, then numbers (integers and reals compared by
 * value), then text, then blobs, with text and blobs compared byte by byte. KeyedRowOrder orders
 * rows by key through compare_values and breaks ties by id.
 */
#include "query/sql_value.h"

#include <cstring>

namespace sheetlark {

namespace {

// Values of different ranks compare by rank alone, so any number precedes any text.
int type_rank(int type) {
  switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// An integer against a double without losing precision on either side.
int compare_integer_real(std::int64_t i, double r) {
  // -2^63 is exact as a double: an r below it is under every int64, and an r at or above 2^63 is
  // over every int64, which keeps the cast below in range.
  if (r < -9223372036854775808.0) return 1;
  if (r >= 9223372036854775808.0) return -1;
  const auto truncated = static_cast<std::int64_t>(r);
  // Integer parts decide first: i=3 against r=2.9 truncates to 2 and gives 1; i=2 against r=2.5
  // falls through and gives -1.
  if (i != truncated) return three_way(i, truncated);
  return three_way(static_cast<double>(i), r);
}

int compare_bytes(const std::string& a, const std::string& b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  // A shared prefix leaves the shorter string first, e.g. "ab" before "abc".
  if (common > 0) {
    if (int c = std::memcmp(a.data(), b.data(), common); c != 0) return c < 0 ? -1 : 1;
  }
  return three_way(a.size(), b.size());
}

}  // namespace

SqlValue column_value(sqlite3_stmt* stmt, int column) {
  SqlValue value;
  value.type = sqlite3_column_type(stmt, column);
  switch (value.type) {
    case SQLITE_INTEGER: value.integer = sqlite3_column_int64(stmt, column); break;
    case SQLITE_FLOAT: value.real = sqlite3_column_double(stmt, column); break;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // Called after sqlite3_column_text, so it counts the UTF-8 bytes just fetched.
      value.bytes.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
      break;
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      if (blob != nullptr) value.bytes.assign(blob, static_cast<std::size_t>(size));
      break;
    }
    default: break;
  }
  return value;
}

int bind_value(sqlite3_stmt* stmt, int index, const SqlValue& value) {
  const int size = static_cast<int>(value.bytes.size());
  switch (value.type) {
    case SQLITE_INTEGER: return sqlite3_bind_int64(stmt, index, value.integer);
    case SQLITE_FLOAT: return sqlite3_bind_double(stmt, index, value.real);
    // SQLITE_TRANSIENT has SQLite copy the bytes, so `value` may be destroyed after binding.
    case SQLITE_TEXT: return sqlite3_bind_text(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    case SQLITE_BLOB: return sqlite3_bind_blob(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    default: return sqlite3_bind_null(stmt, index);
  }
}

int compare_values(const SqlValue& a, const SqlValue& b) {
  const int rank_a = type_rank(a.type);
  if (int c = three_way(rank_a, type_rank(b.type)); c != 0) return c;
  switch (rank_a) {
    case 0: return 0;
    case 1:
      if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return three_way(a.integer, b.integer);
      if (a.type == SQLITE_FLOAT && b.type == SQLITE_FLOAT) return three_way(a.real, b.real);
      if (a.type == SQLITE_INTEGER) return compare_integer_real(a.integer, b.real);
      // Arguments swapped, so the result is negated.
      return -compare_integer_real(b.integer, a.real);
    default: return compare_bytes(a.bytes, b.bytes);
  }
}

bool KeyedRowOrder::operator()(const KeyedRow& a, const KeyedRow& b) const {
  int c = compare_values(a.key, b.key);
  // Only the key comparison flips; ids stay ascending either way.
  if (descending) c = -c;
  return c != 0 ? c < 0 : a.id < b.id;
}

}  // namespace sheetlark

// What one export writes: which rows and columns of which sheet, and in which
// form (encoding, byte order mark, line ending, quoting). The command fills
// this record from its arguments; the worker only reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/page_query.h"

namespace sheetlark {

enum class OutputEncoding { utf8, shift_jis, euc_jp };

struct ExportOptions {
  std::string filename;  // UTF-8 path; an existing file is overwritten
  std::string table;
  std::vector<std::string> columns;  // text columns, in the order to write them
  std::uint64_t limit = 0;           // rows of the page; 0 means no limit
  std::uint64_t offset = 0;          // live rows before the page
  // The page as the view shows it: its sort, filters and search (empty: the
  // sheet's own order, every live row).
  std::vector<PageOrderTerm> order;
  std::vector<PageFilter> filters;
  std::string search;
  bool all = false;  // every live row in the sheet's order, whatever the page says
  OutputEncoding encoding = OutputEncoding::utf8;
  bool bom = true;  // EF BB BF first (only ever set for UTF-8)
  std::string line_ending = "\r\n";
  bool quote_all = true;
  bool escape_newline = false;  // a line break inside a value is written as backslash, n
};

// "Shift-JIS" and "EUC-JP", compared exactly, select those encodings; any
// other name (including an absent one) means UTF-8.
OutputEncoding output_encoding_named(const std::optional<std::string>& name);

// The byte order mark is written when asked for (or not said) and the
// encoding's name, in upper case, is exactly "UTF-8": "utf-8" gets one, an
// unknown name such as "Shift_JIS" falls back to UTF-8 without one.
bool writes_bom(const std::optional<std::string>& encoding, std::optional<bool> bom);

// The line ending the export dialog sends in escaped form: backslash n is LF,
// backslash r is CR, anything else (or nothing) is CR LF.
std::string line_ending_from_escaped(const std::optional<std::string>& escaped);

}  // namespace sheetlark

// The arguments of the commands, decoded from the JSON object a call
// carries. Decoding reads the keys in the order listed in each record; the
// first missing or mistyped key ends the call with a text naming the key and
// the command, before any work is done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace sheetlark {

struct Filter {
  std::string column;
  std::string op;  // "operator" on the wire
  std::string value;
};

using OrderMap = std::vector<std::pair<std::string, std::string>>;  // in the order sent

struct NoArgs {};
struct OpenArgs {
  std::string file;
  // Load the file even when it does not look like text (absent: ask first, by
  // failing with kNotTextFileText).
  std::optional<bool> binary;
};
struct CreateSheetArgs {
  std::uint32_t column = 0;
  std::uint32_t record = 0;
};
struct TableArgs {
  std::string table;
};
struct InfoArgs {
  std::string table;
  // Cell columns to tell which of their forms (number, date) some live row
  // has; absent: none.
  std::vector<std::string> forms = {};
};
struct SelectArgs {
  std::string table;
  std::vector<std::string> columns;
  std::uint64_t offset = 0;
  std::uint64_t limit = 0;
  OrderMap order;
  std::vector<Filter> filters;
  std::optional<std::string> search = std::nullopt;  // rows where a requested column contains it; absent: none
  // true: when the page alone does not tell how many rows pass the filters
  // and the search, `matched` is null and invoke_count counts them.
  std::optional<bool> count_later = std::nullopt;
};
// The rows of a sheet that pass filters and a search, counted on a worker.
struct CountArgs {
  std::string table;
  std::vector<std::string> columns;  // the search looks in these
  std::vector<Filter> filters;
  std::optional<std::string> search = std::nullopt;
};
struct CancelCountArgs {
  std::uint64_t count = 0;
};
struct UpdateArgs {
  std::string table;
  std::vector<std::string> list;
};
struct ExportArgs {
  std::string filename;
  std::string table;
  std::vector<std::string> columns;
  std::uint64_t limit = 0;
  std::uint64_t offset = 0;
  std::optional<std::string> encoding;
  std::optional<std::string> line_ending;
  std::optional<bool> quote_all;
  std::optional<bool> bom;
  std::optional<bool> all;
  std::optional<bool> escape_newline;
  // The view's page when `all` is off; absent: the sheet's own order, no filter.
  OrderMap order = {};
  std::vector<Filter> filters = {};
  std::optional<std::string> search = std::nullopt;
};
struct ToFileArgs {
  std::string file;
};
struct RenameArgs {
  std::string old_name;
  std::string new_name;
};
struct ConsoleArgs {
  std::string query;
  std::optional<bool> columns = std::nullopt;         // true: the first row of the answer holds the column names
  std::optional<std::uint64_t> limit = std::nullopt;  // given: at most this many rows, answered with the total
  // true: the answer also says what the statement did (its kind and changed
  // rows), and a failure where in the text it lies
  std::optional<bool> outcome = std::nullopt;
};

// Parses the body of a call: empty means no arguments; anything but an
// object fails.
Result<OrderedJson> parse_arguments(std::string_view command, std::string_view body);

// Reads typed members of one call's arguments object.
class ArgumentReader {
 public:
  ArgumentReader(std::string_view command, const OrderedJson& object) : command_(command), object_(object) {}

  Result<std::string> string(const char* key) const;
  Result<std::vector<std::string>> string_list(const char* key) const;
  Result<std::uint64_t> u64(const char* key) const;
  Result<std::uint32_t> u32(const char* key) const;
  Result<std::optional<std::string>> optional_string(const char* key) const;
  Result<std::optional<bool>> optional_bool(const char* key) const;
  Result<std::optional<std::uint64_t>> optional_u64(const char* key) const;
  // A list of strings, with `null` or an absent key read as empty.
  Result<std::vector<std::string>> optional_string_list(const char* key) const;
  Result<OrderMap> order_map(const char* key) const;
  Result<std::vector<Filter>> filter_list(const char* key) const;
  // The same, with `null` or an absent key read as empty.
  Result<OrderMap> optional_order_map(const char* key) const;
  Result<std::vector<Filter>> optional_filter_list(const char* key) const;

 private:
  Error fail(const char* key, const std::string& detail) const;
  // The failure of a required key the call left out.
  Error missing(const char* key) const;
  const OrderedJson* find(const char* key) const;

  std::string command_;
  const OrderedJson& object_;
};

Result<OpenArgs> decode_open(const ArgumentReader& in);
Result<CreateSheetArgs> decode_create_sheet(const ArgumentReader& in);
Result<TableArgs> decode_table(const ArgumentReader& in);
Result<InfoArgs> decode_info(const ArgumentReader& in);
Result<SelectArgs> decode_select(const ArgumentReader& in);
Result<CountArgs> decode_count(const ArgumentReader& in);
Result<CancelCountArgs> decode_cancel_count(const ArgumentReader& in);
Result<UpdateArgs> decode_update(const ArgumentReader& in);
Result<ExportArgs> decode_export(const ArgumentReader& in);
Result<ToFileArgs> decode_to_file(const ArgumentReader& in);
Result<RenameArgs> decode_rename(const ArgumentReader& in);
Result<ConsoleArgs> decode_console(const ArgumentReader& in);

}  // namespace sheetlark

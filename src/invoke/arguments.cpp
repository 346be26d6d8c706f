/*
 * Turns a call's JSON body into typed argument records. parse_arguments parses the body with a
 * callback that keeps, for each open object, the member names seen so far, and stores the first
 * repeated name under the marker key when that object closes; only an object, a blank body or a
 * literal null gets through. ArgumentReader then reads typed members from that object, and every
 * failure becomes a bad_argument error naming the key and the command. filter_from refuses a
 * marked object and order_map skips the marker. Each decode_* function reads its record's keys in
 * order through SHEETLARK_READ and returns at the first failure.
 */
#include "invoke/arguments.h"

#include <limits>
#include <set>
#include <stack>

namespace sheetlark {

namespace {

// nlohmann keeps only one member of a name; a member sent twice is marked on
// its object here so that records which must not repeat a member can refuse it.
// The mark's name starts with the byte FF, which no JSON text can put in a
// name (the parser accepts only well-formed UTF-8), so no member the caller
// sends is ever taken for it.
constexpr const char* kDuplicateMarker =
    "\xFF"
    "duplicate";

// Scalars show their dumped JSON text, so a string keeps its quotes and escapes; arrays and
// objects are named only. Any other kind falls to the default text.
std::string describe(const OrderedJson& value) {
  switch (value.type()) {
    case OrderedJson::value_t::null: return "null";
    case OrderedJson::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case OrderedJson::value_t::number_integer: return "integer `" + value.dump() + "`";
    case OrderedJson::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case OrderedJson::value_t::number_float: return "floating point `" + value.dump() + "`";
    case OrderedJson::value_t::string: return "string " + value.dump();
    case OrderedJson::value_t::array: return "a sequence";
    case OrderedJson::value_t::object: return "a map";
    default: return "an unsupported value";
  }
}

// For example, the integer 5 where a string is wanted gives "invalid type: integer `5`, expected a
// string".
std::string invalid_type(const OrderedJson& value, const char* expected) {
  return "invalid type: " + describe(value) + ", expected " + expected;
}

// A filter is either an array of exactly three strings, taken as column, operator and value, or an
// object with those three string members; other members of the object are ignored.
Result<Filter> filter_from(const OrderedJson& value) {
  if (value.is_array()) {
    // The length is checked before the element types, so [1, 2] reports its length and not the
    // type of 1.
    if (value.size() != 3) {
      return Error(ErrorKind::bad_argument,
                   "invalid length " + std::to_string(value.size()) + ", expected an array of 3 strings");
    }
    for (const auto& element : value) {
      if (!element.is_string()) return Error(ErrorKind::bad_argument, invalid_type(element, "a string"));
    }
    return Filter{value[0].get<std::string>(), value[1].get<std::string>(), value[2].get<std::string>()};
  }
  if (!value.is_object())
    return Error(ErrorKind::bad_argument, invalid_type(value, "a Filter (object or array of 3 strings)"));
  // This check comes before the missing-field checks, so an object with a repeated name and a
  // missing field reports the repeat.
  if (auto dup = value.find(kDuplicateMarker); dup != value.end()) {
    return Error(ErrorKind::bad_argument, "duplicate field `" + dup->get<std::string>() + "`");
  }
  Filter filter;
  // The wire name "operator" fills `op`. The members are checked in this order, so the first one
  // missing or mistyped among column, operator and value is the one reported.
  const std::pair<const char*, std::string*> fields[] = {
      {"column", &filter.column}, {"operator", &filter.op}, {"value", &filter.value}};
  for (const auto& [name, target] : fields) {
    auto it = value.find(name);
    if (it == value.end()) return Error(ErrorKind::bad_argument, std::string("missing field `") + name + "`");
    if (!it->is_string()) return Error(ErrorKind::bad_argument, invalid_type(*it, "a string"));
    *target = it->get<std::string>();
  }
  return filter;
}

}  // namespace

Result<OrderedJson> parse_arguments(std::string_view command, std::string_view body) {
  // An empty body, or one of only spaces, tabs, CR and LF, is taken as no arguments without
  // parsing.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return OrderedJson::object();
  // One entry per object still open: nested objects each track their own names, so a name in an
  // inner object never counts as a repeat of the outer object's.
  std::stack<std::set<std::string>> seen;
  std::stack<std::string> duplicates;
  auto track = [&](int, OrderedJson::parse_event_t event, OrderedJson& parsed) {
    switch (event) {
      case OrderedJson::parse_event_t::object_start:
        seen.emplace();
        duplicates.emplace();
        break;
      case OrderedJson::parse_event_t::key:
        // Only the first repeated name is kept. For {"a":1,"a":2,"b":3,"b":4} the object is marked
        // with "a".
        if (!seen.top().insert(parsed.get<std::string>()).second && duplicates.top().empty()) {
          duplicates.top() = parsed.get<std::string>();
        }
        break;
      case OrderedJson::parse_event_t::object_end:
        // At object_end `parsed` is the finished object, so the marker becomes one of its members
        // and reaches the readers with it.
        if (!duplicates.top().empty()) parsed[kDuplicateMarker] = duplicates.top();
        seen.pop();
        duplicates.pop();
        break;
      default: break;
    }
    // Returning true keeps every parsed value; the callback only watches.
    return true;
  };
  // With exceptions off, text that is not valid JSON yields a discarded value instead of throwing.
  OrderedJson parsed = OrderedJson::parse(body.begin(), body.end(), track, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    return Error(ErrorKind::bad_argument,
                 "invalid args for command `" + std::string(command) + "`: the arguments are not valid JSON");
  }
  // A body that is literally null is also read as no arguments.
  if (parsed.is_null()) return OrderedJson::object();
  // For example, the body [1] fails with "invalid type: a sequence, expected a map".
  if (!parsed.is_object()) {
    return Error(ErrorKind::bad_argument,
                 "invalid args for command `" + std::string(command) + "`: " + invalid_type(parsed, "a map"));
  }
  return parsed;
}

// Every reader failure has this shape: key, command, then the detail.
Error ArgumentReader::fail(const char* key, const std::string& detail) const {
  return Error(ErrorKind::bad_argument,
               "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + detail);
}

// For key "table" of command "info" the text reads "invalid args `table` for command `info`:
// command info missing required key table".
Error ArgumentReader::missing(const char* key) const {
  return fail(key, std::string("command ") + command_ + " missing required key " + key);
}

// Returns a pointer into object_, or nullptr when the key is absent. An explicit null is found, so
// a required reader reports it as an invalid type, not as missing.
const OrderedJson* ArgumentReader::find(const char* key) const {
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

Result<std::string> ArgumentReader::string(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_string()) return fail(key, invalid_type(*value, "a string"));
  return value->get<std::string>();
}

Result<std::vector<std::string>> ArgumentReader::string_list(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_array()) return fail(key, invalid_type(*value, "a sequence of strings"));
  std::vector<std::string> out;
  // The first element that is not a string fails the whole list, and the message describes that
  // element rather than the list.
  out.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) return fail(key, invalid_type(element, "a string"));
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<std::uint64_t> ArgumentReader::u64(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  // Only integer literals without fraction or exponent parse as unsigned; a
  // negative integer, 10.0, 1e3 and any non-number fail.
  if (!value->is_number_unsigned()) return fail(key, invalid_type(*value, "u64"));
  return value->get<std::uint64_t>();
}

Result<std::uint32_t> ArgumentReader::u32(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  // The same unsigned test as u64, then a range check on the 64-bit value.
  if (!value->is_number_unsigned()) return fail(key, invalid_type(*value, "u32"));
  const std::uint64_t wide = value->get<std::uint64_t>();
  // 4294967296 passes the unsigned test but is above 4294967295, so it fails with "invalid value:
  // integer `4294967296`, expected u32".
  if (wide > std::numeric_limits<std::uint32_t>::max()) {
    return fail(key, "invalid value: integer `" + std::to_string(wide) + "`, expected u32");
  }
  return static_cast<std::uint32_t>(wide);
}

Result<std::optional<std::string>> ArgumentReader::optional_string(const char* key) const {
  const OrderedJson* value = find(key);
  // Absent and null both give an empty optional; any other non-string value fails rather than
  // being ignored.
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return fail(key, invalid_type(*value, "a string or null"));
  return std::optional<std::string>{value->get<std::string>()};
}

Result<std::optional<bool>> ArgumentReader::optional_bool(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<bool>{};
  // Only true and false pass; 0, 1 and "true" fail.
  if (!value->is_boolean()) return fail(key, invalid_type(*value, "a boolean or null"));
  return std::optional<bool>{value->get<bool>()};
}

Result<std::vector<std::string>> ArgumentReader::optional_string_list(const char* key) const {
  const OrderedJson* value = find(key);
  // Absent or null gives an empty list; anything else goes to string_list, which looks the key up
  // again and applies its own checks.
  if (value == nullptr || value->is_null()) return std::vector<std::string>{};
  return string_list(key);
}

Result<std::optional<std::uint64_t>> ArgumentReader::optional_u64(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>{};
  // The same unsigned rule as u64, so a negative number, 10.0 or 1e3 fails here too.
  if (!value->is_number_unsigned()) return fail(key, invalid_type(*value, "u64 or null"));
  return std::optional<std::uint64_t>{value->get<std::uint64_t>()};
}

Result<OrderMap> ArgumentReader::order_map(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_object()) return fail(key, invalid_type(*value, "a map of strings"));
  OrderMap out;
  // Entries come out in the order sent, which becomes the sort order.
  for (const auto& [name, direction] : value->items()) {
    // The marker is never taken for a column, and a repeated column name is not refused here; the
    // object holds a single entry for it.
    if (name == kDuplicateMarker) continue;
    if (!direction.is_string()) return fail(key, invalid_type(direction, "a string"));
    out.emplace_back(name, direction.get<std::string>());
  }
  return out;
}

Result<OrderMap> ArgumentReader::optional_order_map(const char* key) const {
  const OrderedJson* value = find(key);
  // Same as optional_string_list: only absent or null is read as empty.
  if (value == nullptr || value->is_null()) return OrderMap{};
  return order_map(key);
}

Result<std::vector<Filter>> ArgumentReader::optional_filter_list(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr || value->is_null()) return std::vector<Filter>{};
  return filter_list(key);
}

// Each element goes through filter_from; the first bad element ends the list, with its failure
// placed after the key and the command.
Result<std::vector<Filter>> ArgumentReader::filter_list(const char* key) const {
  const OrderedJson* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_array()) return fail(key, invalid_type(*value, "a sequence of Filter"));
  std::vector<Filter> out;
  for (const auto& element : *value) {
    Result<Filter> filter = filter_from(element);
    if (!filter) return fail(key, filter.error());
    out.push_back(std::move(filter.value()));
  }
  return out;
}

// Assigns a decoded member or returns its failure from the enclosing decoder.
#define SHEETLARK_READ(target, expression)          \
  do {                                              \
    auto read_result = (expression);                \
    if (!read_result) return read_result.failure(); \
    target = std::move(read_result.value());        \
  } while (false)

// The keys are read one at a time, so a missing "file" returns before "binary" is looked at.
Result<OpenArgs> decode_open(const ArgumentReader& in) {
  OpenArgs out;
  SHEETLARK_READ(out.file, in.string("file"));
  SHEETLARK_READ(out.binary, in.optional_bool("binary"));
  return out;
}

Result<CreateSheetArgs> decode_create_sheet(const ArgumentReader& in) {
  CreateSheetArgs out;
  // Both keys are required u32 values; an absent key or a negative number fails the call.
  SHEETLARK_READ(out.column, in.u32("column"));
  SHEETLARK_READ(out.record, in.u32("record"));
  return out;
}

Result<TableArgs> decode_table(const ArgumentReader& in) {
  TableArgs out;
  SHEETLARK_READ(out.table, in.string("table"));
  return out;
}

Result<InfoArgs> decode_info(const ArgumentReader& in) {
  InfoArgs out;
  SHEETLARK_READ(out.table, in.string("table"));
  SHEETLARK_READ(out.forms, in.optional_string_list("forms"));
  return out;
}

// select requires columns, offset, limit, order and filters, with an empty list or map allowed but
// not null; only search and countLater may be left out.
Result<SelectArgs> decode_select(const ArgumentReader& in) {
  SelectArgs out;
  SHEETLARK_READ(out.table, in.string("table"));
  SHEETLARK_READ(out.columns, in.string_list("columns"));
  SHEETLARK_READ(out.offset, in.u64("offset"));
  SHEETLARK_READ(out.limit, in.u64("limit"));
  SHEETLARK_READ(out.order, in.order_map("order"));
  SHEETLARK_READ(out.filters, in.filter_list("filters"));
  SHEETLARK_READ(out.search, in.optional_string("search"));
  // Wire keys are camelCase, so the member count_later is read from "countLater".
  SHEETLARK_READ(out.count_later, in.optional_bool("countLater"));
  return out;
}

// The filters are required here, as in select, with search optional.
Result<CountArgs> decode_count(const ArgumentReader& in) {
  CountArgs out;
  SHEETLARK_READ(out.table, in.string("table"));
  SHEETLARK_READ(out.columns, in.string_list("columns"));
  SHEETLARK_READ(out.filters, in.filter_list("filters"));
  SHEETLARK_READ(out.search, in.optional_string("search"));
  return out;
}

Result<CancelCountArgs> decode_cancel_count(const ArgumentReader& in) {
  CancelCountArgs out;
  // The key is "count", read as an unsigned 64-bit value.
  SHEETLARK_READ(out.count, in.u64("count"));
  return out;
}

Result<UpdateArgs> decode_update(const ArgumentReader& in) {
  UpdateArgs out;
  SHEETLARK_READ(out.table, in.string("table"));
  SHEETLARK_READ(out.list, in.string_list("list"));
  return out;
}

// Here limit is read before offset, the reverse of select, so when both are bad a different key is
// named first.
Result<ExportArgs> decode_export(const ArgumentReader& in) {
  ExportArgs out;
  SHEETLARK_READ(out.filename, in.string("filename"));
  SHEETLARK_READ(out.table, in.string("table"));
  SHEETLARK_READ(out.columns, in.string_list("columns"));
  SHEETLARK_READ(out.limit, in.u64("limit"));
  SHEETLARK_READ(out.offset, in.u64("offset"));
  SHEETLARK_READ(out.encoding, in.optional_string("encoding"));
  SHEETLARK_READ(out.line_ending, in.optional_string("lineEnding"));
  SHEETLARK_READ(out.quote_all, in.optional_bool("quoteAll"));
  SHEETLARK_READ(out.bom, in.optional_bool("bom"));
  SHEETLARK_READ(out.all, in.optional_bool("all"));
  SHEETLARK_READ(out.escape_newline, in.optional_bool("escapeNewline"));
  // Unlike select, order and filters may be absent or null and then read as empty.
  SHEETLARK_READ(out.order, in.optional_order_map("order"));
  SHEETLARK_READ(out.filters, in.optional_filter_list("filters"));
  SHEETLARK_READ(out.search, in.optional_string("search"));
  return out;
}

Result<ToFileArgs> decode_to_file(const ArgumentReader& in) {
  ToFileArgs out;
  SHEETLARK_READ(out.file, in.string("file"));
  return out;
}

Result<RenameArgs> decode_rename(const ArgumentReader& in) {
  RenameArgs out;
  // The wire keys are "old" and "new".
  SHEETLARK_READ(out.old_name, in.string("old"));
  SHEETLARK_READ(out.new_name, in.string("new"));
  return out;
}

Result<ConsoleArgs> decode_console(const ArgumentReader& in) {
  ConsoleArgs out;
  SHEETLARK_READ(out.query, in.string("query"));
  SHEETLARK_READ(out.columns, in.optional_bool("columns"));
  // When present, limit must be an unsigned integer; null reads as absent.
  SHEETLARK_READ(out.limit, in.optional_u64("limit"));
  SHEETLARK_READ(out.outcome, in.optional_bool("outcome"));
  return out;
}

#undef SHEETLARK_READ

}  // namespace sheetlark

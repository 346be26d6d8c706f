/*
 * Turns each worker report into one emit call on the sink and gives its payload a fixed shape: a
 * bare table name, null, a boolean, or an object. Sheet and export failures share one event name
 * and differ only by a "table" or "file" key.
 */
#include "core/events.h"

namespace sheetlark {

void emit_open(EventSink& events, const std::string& table) { events.emit(kOpenEvent, table); }

void emit_first(EventSink& events) { events.emit(kFirstEvent, nullptr); }

void emit_finish(EventSink& events) { events.emit(kFinishEvent, nullptr); }

void emit_sheet_error(EventSink& events, const std::string& table, const std::string& message) {
  events.emit(kErrorEvent, OrderedJson{{"table", table}, {"message", message}});
}

void emit_export_error(EventSink& events, const std::string& file, const std::string& message) {
  events.emit(kErrorEvent, OrderedJson{{"file", file}, {"message", message}});
}

void emit_count(EventSink& events, std::uint64_t count, const std::string& table, std::int64_t matched, bool done,
                const std::string& error) {
  OrderedJson payload{{"count", count}, {"table", table}, {"matched", matched}, {"done", done}};
  // An empty error means none, so such a payload has no "error" key at all.
  if (!error.empty()) payload["error"] = error;
  events.emit(kCountEvent, payload);
}
void emit_query(EventSink& events, bool holds_database) { events.emit(kQueryEvent, holds_database); }

}  // namespace sheetlark

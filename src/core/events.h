// The events the core sends to every open window, declared once: their names
// and payloads. Workers send them through an EventSink, which the desktop
// shell implements; it accepts calls from any thread and only posts, so a
// worker may send while holding the connection lock.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"

namespace sheetlark {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& name, const OrderedJson& payload) = 0;
};

// A sheet is complete in the database; payload: its table name.
inline constexpr const char* kOpenEvent = "emit-open";
// An import committed its first batch; payload: null.
inline constexpr const char* kFirstEvent = "emit-first";
// An export file is complete; payload: null.
inline constexpr const char* kFinishEvent = "emit-finish";
// A count of the rows passing a search and filters went on (invoke_count);
// payload: {"count": its id, "table", "matched": rows counted so far, "done":
// whether that is the whole count}, and "error" with the reason when it
// failed (then done is true and matched is what was counted).
inline constexpr const char* kCountEvent = "emit-count";
// A worker failed; payload: {"table", "message"} for a sheet's import or
// creation, {"file", "message"} for an export.
inline constexpr const char* kErrorEvent = "emit-error";
// A statement of the query console took the database (payload true) or let
// it go (false): every other window's requests wait meanwhile, and may offer
// to stop it.
inline constexpr const char* kQueryEvent = "emit-query";

void emit_open(EventSink& events, const std::string& table);
void emit_first(EventSink& events);
void emit_finish(EventSink& events);
void emit_sheet_error(EventSink& events, const std::string& table, const std::string& message);
void emit_export_error(EventSink& events, const std::string& file, const std::string& message);
void emit_count(EventSink& events, std::uint64_t count, const std::string& table, std::int64_t matched, bool done,
                const std::string& error = {});
void emit_query(EventSink& events, bool holds_database);

}  // namespace sheetlark

// The export worker: writes the live rows of a sheet table to a CSV file on a
// thread of its own (after the sheet's header row, when it has one), holding the connection lock for the whole run so
// the file shows one state of the sheet, and reports the end with emit-finish (or emit-error, so the UI stops waiting
// when the file could not be written).
#pragma once

#include <memory>
#include <string>

#include "core/db_manager.h"
#include "core/events.h"
#include "core/result.h"
#include "core/workers.h"
#include "export/export_options.h"

namespace sheetlark {

// Which rows the file holds: the page the view shows (its sort, filters,
// search, LIMIT/OFFSET), or every live row in the sheet's order.
PageRequest page_of(const ExportOptions& options);
// The statement that reads them; its parameters are bound by bind_conditions.
std::string export_query(const ExportOptions& options);

// Writes the file on the calling thread. On failure the lock is released and
// the partly written file is left as it is.
Status write_export(SharedConnection& connection, const ExportOptions& options);

// Thread body: write_export, then emit-finish (payload null) or emit-error
// (payload {"file": path, "message": text}). Both are sent after the file is
// closed and the lock released.
void run_export_worker(const std::shared_ptr<SharedConnection>& connection, const std::shared_ptr<EventSink>& events,
                       const ExportOptions& options);

// Starts run_export_worker as a worker and returns at once.
void start_export_worker(Workers& workers, std::shared_ptr<SharedConnection> connection,
                         std::shared_ptr<EventSink> events, ExportOptions options);

}  // namespace sheetlark

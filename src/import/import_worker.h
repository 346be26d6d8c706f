// Loading one CSV file into a new sheet table, on a worker thread of its own.
// One thread reads, decodes and splits the file while the worker commits the
// previous batch, so parsing overlaps with SQLite's work on the second core.
#pragma once

#include <memory>
#include <string>

#include "core/db_manager.h"
#include "core/event_sink.h"

namespace sheetlark {

// What a default file holds when the path given does not exist yet: four
// lines of five empty fields.
inline constexpr std::string_view kNewFileContent = ",,,,\n,,,,\n,,,,\n,,,,";

// Runs the whole import and reports through `events`: emit-first after the
// first batch, emit-open at the end, or emit-error {table, message} when it
// fails (rows committed before the failure stay).
void run_import(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::string path);

// Starts `run_import` on a new detached thread.
void start_import(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::string path);

// Reports a failed worker to the UI.
void emit_table_error(EventSink& events, const std::string& table, const std::string& message);

}  // namespace sheetlark

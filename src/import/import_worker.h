// Loading one CSV file into a new sheet table, on a worker thread of its own.
// One thread reads, decodes and splits the file while the worker commits the
// previous batch, so parsing overlaps with SQLite's work on the second core.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "core/db_manager.h"
#include "core/events.h"
#include "core/workers.h"

namespace sheetlark {

// What a default file holds when the path given does not exist yet: four
// lines of five empty fields.
inline constexpr std::string_view kNewFileContent = ",,,,\n,,,,\n,,,,\n,,,,";

// Runs the whole import and reports through `events`; true when the sheet is
// complete: emit-first after the
// first batch, emit-open at the end once every index of the sheet is built,
// or emit-error {table, message} when it fails (rows committed before the
// failure stay, with their indexes). Stops promptly, without an
// event, once `stop` is requested (its sheet was closed, or the program is
// ending), also while its file has nothing to read: the rows committed stay,
// and no table is made after the stop.
bool run_import(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::string path,
                std::stop_token stop = {});

// Starts `run_import` as a worker keyed by the table name; `when_loaded`, if
// given, then runs on the same worker once the sheet is complete.
void start_import(Workers& workers, DbManager manager, std::shared_ptr<EventSink> events, std::string table,
                  std::string path, std::function<void(const std::stop_token&)> when_loaded = {});

}  // namespace sheetlark

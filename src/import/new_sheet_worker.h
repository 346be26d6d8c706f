// Making an empty sheet of a given size on a worker thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/db_manager.h"
#include "core/events.h"
#include "core/workers.h"

namespace sheetlark {

// Creates the table, adds `columns` columns with their shadow columns (no
// indexes) and `rows` rows of empty texts, then sends emit-open; on failure
// emit-error {table, message}.
void run_new_sheet(DbManager manager, std::shared_ptr<EventSink> events, std::string table, std::uint32_t columns,
                   std::uint32_t rows);

void start_new_sheet(Workers& workers, DbManager manager, std::shared_ptr<EventSink> events, std::string table,
                     std::uint32_t columns, std::uint32_t rows);

}  // namespace sheetlark

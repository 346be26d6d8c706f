// Sheets for the page-query tests: a sheet table laid out as an import makes
// it (text columns, number and date columns with their indexes), filled by
// plain SQL, and the command context to query it through.
#pragma once

#include <string>

#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"

namespace sheetlark::testing {

struct QuerySheet {
  DbManager manager = make_memory_db();
  CommandContext context{manager, nullptr, {}};

  void create(const std::string& table, std::uint32_t columns) {
    check(create_sheet_table(manager, table));
    ConnectionGuard guard(*manager.connection);
    for (std::uint32_t n = 1; n <= columns; ++n) check(add_column(guard.db(), table, text_column(n), "TEXT"));
    for (std::uint32_t n = 1; n <= columns; ++n) {
      check(add_column(guard.db(), table, real_column(n), "REAL"));
      check(create_shadow_index(guard.db(), table, real_column(n)));
    }
    for (std::uint32_t n = 1; n <= columns; ++n) {
      check(add_column(guard.db(), table, date_column(n), "INTEGER"));
      check(create_shadow_index(guard.db(), table, date_column(n)));
    }
  }

  void sql(const std::string& statement) {
    ConnectionGuard guard(*manager.connection);
    check(execute(guard.db(), statement));
  }

  Result<OrderedJson> info(const std::string& table) { return invoke_info(context, TableArgs{table}); }
  Result<OrderedJson> select(const SelectArgs& args) { return invoke_select(context, args); }
};

}  // namespace sheetlark::testing

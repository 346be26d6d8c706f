// Sheets for the page-query tests: a sheet table laid out as an import makes
// it (text columns, number and date columns with their indexes), filled by
// plain SQL, and the command context to query it through.
#pragma once

#include <string>

#include "../support/sheet_fixture.h"
#include "invoke/handlers.h"

namespace sheetlark::testing {

struct QuerySheet : CommandFixture {
  void create(const std::string& table, std::uint32_t columns) { make_table(manager, table, columns); }
  void sql(const std::string& statement) { testing::sql(manager, statement); }

  Result<OrderedJson> info(const std::string& table, std::vector<std::string> forms = {}) {
    return invoke_info(context, InfoArgs{table, std::move(forms)});
  }
  Result<OrderedJson> select(const SelectArgs& args) { return invoke_select(context, args); }
  Result<OrderedJson> stats(const SelectArgs& args) { return invoke_selection_stats(context, args); }
};

}  // namespace sheetlark::testing

// A page request as the UI sends it, checked into the query engine's safe
// form: operators and directions from a fixed set, filter values decoded from
// their SQL literal so they can be bound as parameters. Nothing the UI sends
// is pasted into a statement unchecked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "invoke/arguments.h"
#include "query/page_query.h"

namespace sheetlark {

// The text inside one SQL string literal ('...' with every quote inside
// doubled); anything else, such as a second literal or trailing SQL, fails.
Result<std::string> decode_string_literal(std::string_view literal);

struct PageConditions {
  std::vector<PageFilter> filters;
  std::vector<PageOrderTerm> order;
};

// Checks the operators, filter values and sort directions of a request.
Result<PageConditions> check_conditions(const OrderMap& order, const std::vector<Filter>& filters);

// The whole request of `invoke_select`.
Result<PageRequest> make_page_request(const SelectArgs& args);

}  // namespace sheetlark

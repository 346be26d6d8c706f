// The status bar's statistics of selected rows the view has not loaded: the
// same request as a page (its columns being the selected ones, its offset and
// limit the selected rows), answered with the count of cells, the count of
// those that are numbers, and their sum. A sum that is not finite travels as
// the text the view's Number() reads back ("Infinity", "-Infinity", "NaN"),
// since JSON has no such numbers.
#include <cmath>

#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/selection_stats.h"

namespace sheetlark {

Result<OrderedJson> invoke_selection_stats(const CommandContext& context, const SelectArgs& args) {
  Result<PageRequest> request = make_page_request(args);
  if (!request) return request.failure();
  Result<SelectionStats> stats = with_connection(*context.db.connection, kLockFailedText,
                                                 [&](sqlite3* db) { return selection_stats(db, *request); });
  if (!stats) return stats.failure();
  OrderedJson result = OrderedJson::object();
  result["cells"] = stats->cells;
  result["numbers"] = stats->numbers;
  if (std::isfinite(stats->sum))
    result["sum"] = stats->sum;
  else
    result["sum"] = std::isnan(stats->sum) ? "NaN" : (stats->sum > 0 ? "Infinity" : "-Infinity");
  return result;
}

}  // namespace sheetlark

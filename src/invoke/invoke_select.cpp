#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/sheet_page.h"

namespace sheetlark {

Result<OrderedJson> invoke_select(const CommandContext& context, const SelectArgs& args) {
  Result<PageRequest> request = make_page_request(args);
  if (!request) return request.failure();
  Result<SheetPage> page = with_connection(*context.db.connection, kLockFailedText,
                                           [&](sqlite3* db) { return read_sheet_page(db, *request); });
  if (!page) return page.failure();

  OrderedJson data = OrderedJson::array();
  for (auto& row : page->data) data.push_back(std::move(row));
  OrderedJson result = OrderedJson::object();
  result["total"] = page->total;
  result["data"] = std::move(data);
  result["ids"] = std::move(page->ids);
  result["ordinals"] = std::move(page->ordinals);
  result["matched"] = page->matched;
  OrderedJson stored = OrderedJson::array();
  for (const SqlValue& ordinal : page->stored_ordinals) {
    if (ordinal.type == SQLITE_FLOAT) {
      stored.push_back(ordinal.real);
    } else if (ordinal.type == SQLITE_INTEGER) {
      stored.push_back(static_cast<double>(ordinal.integer));
    } else {
      stored.push_back(nullptr);  // not a number: free SQL put it there
    }
  }
  result["storedOrdinals"] = std::move(stored);
  return result;
}

}  // namespace sheetlark

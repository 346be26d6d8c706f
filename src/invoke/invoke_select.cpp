#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/sheet_page.h"

namespace sheetlark {

Result<OrderedJson> invoke_select(const CommandContext& context, const SelectArgs& args) {
  Result<PageRequest> request = make_page_request(args);
  if (!request) return Error{request.error()};

  ConnectionGuard guard(*context.db.connection);
  if (guard.poisoned()) return Error{kLockFailedText};
  Result<SheetPage> page = read_sheet_page(guard.db(), *request);
  if (!page) return Error{page.error()};

  OrderedJson data = OrderedJson::array();
  for (auto& row : page->data) data.push_back(std::move(row));
  OrderedJson result = OrderedJson::object();
  result["total"] = page->total;
  result["data"] = std::move(data);
  result["ids"] = std::move(page->ids);
  result["ordinals"] = std::move(page->ordinals);
  return result;
}

}  // namespace sheetlark

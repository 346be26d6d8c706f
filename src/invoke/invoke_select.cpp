/*
 * Reads one page of a sheet under the connection lock and answers its total, rows, ids, ordinals
 * and matched count. After the lock is released, a page that wants a sort index or a search index
 * starts a worker keyed by the table to build it, so closing the sheet stops the build. A matched
 * value of null means the count was left for invoke_count.
 */
#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/sheet_page.h"
#include "query/sort_index.h"

namespace sheetlark {

Result<OrderedJson> invoke_select(const CommandContext& context, const SelectArgs& args) {
  Result<PageRequest> request = make_page_request(args);
  if (!request) return request.failure();
  // The lambda bounds the lock's scope, so the lock is released before any worker starts or the
  // answer is built.
  Result<SheetPage> page = [&]() -> Result<SheetPage> {
    ConnectionLock lock(*context.db.connection);
    if (lock.poisoned()) return Error(ErrorKind::lock_refused, kLockFailedText);
    return read_sheet_page(lock.db(), &lock.memos(), *request,
                           args.count_later.value_or(false) ? MatchedCount::later : MatchedCount::with_page,
                           context.search_indexes.get());
  }();
  if (!page) return page.failure();
  // A build starts only when begin admits it; both the build and on_escape call end, which
  // releases that claim however the worker exits.
  if (!page->index_wanted.empty() && context.sort_index_builds->begin(request->table, page->index_wanted)) {
    auto build = [builds = context.sort_index_builds, connection = context.db.connection, table = request->table,
                  column = page->index_wanted](std::stop_token stop) {
      (void)build_sort_index(connection, table, column, stop);
      builds->end(table, column);
    };
    auto on_escape = [builds = context.sort_index_builds, table = request->table,
                      column = page->index_wanted](const std::string&) { builds->end(table, column); };
    // Keyed by the table, so closing the sheet stops the build.
    context.workers.start(request->table, std::move(build), std::move(on_escape));
  }
  if (page->search_index_wanted && context.search_indexes->begin(request->table)) {
    context.workers.start(
        request->table,
        [indexes = context.search_indexes, connection = context.db.connection,
         table = request->table](std::stop_token stop) { (void)indexes->build(*connection, table, stop); },
        [](const std::string&) {});
  }

  OrderedJson data = OrderedJson::array();
  for (auto& row : page->data) data.push_back(std::move(row));
  OrderedJson result = OrderedJson::object();
  result["total"] = page->total;
  result["data"] = std::move(data);
  result["ids"] = std::move(page->ids);
  result["ordinals"] = std::move(page->ordinals);
  if (page->matched < 0) {
    result["matched"] = nullptr;  // to be counted with invoke_count
  } else {
    result["matched"] = page->matched;
  }
  return result;
}

}  // namespace sheetlark

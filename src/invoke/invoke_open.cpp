#include "import/import_worker.h"
#include "invoke/handlers.h"
#include "core/sheet_layout.h"
#include "query/sheet_facts.h"

namespace sheetlark {

// Names the sheet and loads the file in the background; the name comes back
// before any of the file is read.
Result<OrderedJson> invoke_open(const CommandContext& context, const OpenArgs& args) {
  std::string table = draw_table_name(context.db);
  start_import(context.workers, context.db, context.events, table, args.file,
               [connection = context.db.connection, table](const std::stop_token& stop) {
                 learn_sheet_order(*connection, table, stop);
               });
  return OrderedJson(table);
}

}  // namespace sheetlark

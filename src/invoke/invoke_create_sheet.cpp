#include "core/sheet_layout.h"
#include "import/new_sheet_worker.h"
#include "invoke/handlers.h"

namespace sheetlark {

// Names an empty sheet and builds it in the background.
Result<OrderedJson> invoke_create_sheet(const CommandContext& context, const CreateSheetArgs& args) {
  std::string table = draw_table_name(context.db);
  start_new_sheet(context.workers, context.db, context.events, table, args.column, args.record);
  return OrderedJson(table);
}

}  // namespace sheetlark

#include <filesystem>

#include "core/sheet_layout.h"
#include "import/file_start.h"
#include "import/import_worker.h"
#include "invoke/handlers.h"
#include "query/sheet_facts.h"

namespace sheetlark {

// Names the sheet and loads the file in the background; the name comes back
// before the file is read, once a look at its start found text (or the caller
// asked to load it whatever it holds).
Result<OrderedJson> invoke_open(const CommandContext& context, const OpenArgs& args) {
  if (!args.binary.value_or(false) && !file_looks_like_text(std::filesystem::u8path(args.file))) {
    return Error(ErrorKind::file, kNotTextFileText);
  }
  std::string table = draw_table_name(context.db);
  start_import(context.workers, context.db, context.events, table, args.file,
               [connection = context.db.connection, table](const std::stop_token& stop) {
                 learn_sheet_order(*connection, table, stop);
               });
  return OrderedJson(table);
}

}  // namespace sheetlark

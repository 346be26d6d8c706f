#include "export/export_worker.h"
#include "invoke/handlers.h"
#include "invoke/page_request.h"
#include "query/page_query.h"

namespace sheetlark {

namespace {

// The arguments as the export dialog sends them, with the defaults of absent
// keys; the page's sort and filters are checked as a page request's are.
Result<ExportOptions> export_options(const ExportArgs& args) {
  Result<PageConditions> conditions = check_conditions(args.order, args.filters);
  if (!conditions) return conditions.failure();
  ExportOptions options;
  options.order = std::move(conditions->order);
  options.filters = std::move(conditions->filters);
  options.search = args.search.value_or("");
  options.filename = args.filename;
  options.table = args.table;
  options.columns = args.columns;
  options.limit = clamp_row_count(args.limit);
  options.offset = clamp_row_count(args.offset);
  options.all = args.all.value_or(false);
  options.encoding = output_encoding_named(args.encoding);
  options.bom = writes_bom(args.encoding, args.bom);
  options.line_ending = line_ending_from_escaped(args.line_ending);
  options.quote_all = args.quote_all.value_or(true);
  options.escape_newline = args.escape_newline.value_or(false);
  return options;
}

}  // namespace

// Starts the export worker and answers at once; the worker reports the end of
// the file with emit-finish (or emit-error).
Result<OrderedJson> invoke_export(const CommandContext& context, const ExportArgs& args) {
  Result<ExportOptions> options = export_options(args);
  if (!options) return options.failure();
  start_export_worker(context.workers, context.db.connection, context.events, std::move(*options));
  return OrderedJson(nullptr);
}

}  // namespace sheetlark

// The bodies of the commands, each in a file of its own. They receive
// decoded arguments; the JSON they return is the command's result.
#pragma once

#include "invoke/arguments.h"
#include "invoke/commands.h"

namespace sheetlark {

// Fails with bad_argument when the program was given no file arguments; otherwise answers the
// startup paths as a JSON array in their given order.
Result<OrderedJson> invoke_init(const CommandContext& context);
Result<OrderedJson> invoke_open(const CommandContext& context, const OpenArgs& args);
Result<OrderedJson> invoke_create_sheet(const CommandContext& context, const CreateSheetArgs& args);
Result<OrderedJson> invoke_info(const CommandContext& context, const InfoArgs& args);
Result<OrderedJson> invoke_select(const CommandContext& context, const SelectArgs& args);
// The command table decodes this with decode_select, as it does invoke_select, so both accept the
// same arguments.
Result<OrderedJson> invoke_selection_stats(const CommandContext& context, const SelectArgs& args);
// Answers the new count's id at once; the counting runs on a worker keyed by the table and reports
// its progress through emit_count.
Result<OrderedJson> invoke_count(const CommandContext& context, const CountArgs& args);
Result<OrderedJson> invoke_cancel_count(const CommandContext& context, const CancelCountArgs& args);
Result<OrderedJson> invoke_update(const CommandContext& context, const UpdateArgs& args);
// Stops the table's workers before dropping with IF EXISTS, so removing a sheet that is already
// gone still answers null.
Result<OrderedJson> invoke_remove(const CommandContext& context, const TableArgs& args);
Result<OrderedJson> invoke_export(const CommandContext& context, const ExportArgs& args);
Result<OrderedJson> invoke_to_file_base(const CommandContext& context, const ToFileArgs& args);
Result<OrderedJson> invoke_to_memory_base(const CommandContext& context);
Result<OrderedJson> invoke_table_name_change(const CommandContext& context, const RenameArgs& args);
Result<OrderedJson> invoke_query_console(const CommandContext& context, const ConsoleArgs& args);
Result<OrderedJson> invoke_interrupt_query(const CommandContext& context);

}  // namespace sheetlark

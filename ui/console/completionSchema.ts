// The names the editor offers while the user types: every table of the database with its cell columns
// (col_1, col_2, ...; the fixed and the number and date columns of a sheet table stay out). They are read
// from the database's own schema with the console's command.

import { isCellColumn } from '../sheet/sheetLayout';

/** Table name → its column names, as the editor's SQL completion takes it. */
export type CompletionSchema = Record<string, string[]>;

/** One row per column of every table: the table's name and the column's. */
export const SCHEMA_QUERY =
  "SELECT m.name, c.name FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c WHERE m.type = 'table' " +
  "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, c.cid";

/** The completion schema from the rows of `SCHEMA_QUERY`. */
export function completionSchema(rows: readonly string[][]): CompletionSchema {
  const schema: CompletionSchema = {};
  for (const [table, column] of rows) {
    if (table === undefined) continue;
    const columns = (schema[table] ??= []);
    if (column !== undefined && isCellColumn(column)) columns.push(column);
  }
  return schema;
}

// What the console knows of the database's tables, for its table list and the editor's completion: every table
// with its columns, read from the database's own schema, and, for the open sheets, the names the main window
// gives them (the tab's name, the columns' display names). A sheet table lists its cell columns (col_N) with
// their display names and their number and date columns; the fixed columns stay out. Any other table (one the
// user made with SQL) lists every column. Without names from a main window every table is listed by its table
// name alone.

import type { Completion } from '@codemirror/autocomplete';
import type { SQLNamespace } from '@codemirror/lang-sql';
import { columnLetters } from '../sheet/columnLetters';
import { dateColumn, isCellColumn, numberColumn } from '../sheet/sheetLayout';
import type { DirectorySheet } from '../workspace/sheetDirectory';

/** One row per column of every table: the table's name and the column's, in the table's column order. */
export const SCHEMA_QUERY =
  "SELECT m.name, c.name FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS c WHERE m.type = 'table' " +
  "AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.name, c.cid";

/** Table name → its column names in order, from the rows of `SCHEMA_QUERY`. */
export type Schema = Map<string, string[]>;

export function readSchema(rows: readonly string[][]): Schema {
  const schema: Schema = new Map();
  for (const [table, column] of rows) {
    if (table === undefined) continue;
    const columns = schema.get(table) ?? [];
    if (column !== undefined) columns.push(column);
    schema.set(table, columns);
  }
  return schema;
}

/** Whether two schemas hold the same tables with the same columns. */
export function sameSchema(a: Schema, b: Schema): boolean {
  if (a.size !== b.size) return false;
  for (const [table, columns] of a) {
    const other = b.get(table);
    if (other === undefined || other.length !== columns.length || other.some((c, i) => c !== columns[i])) return false;
  }
  return true;
}

export interface CatalogColumn {
  /** the column's name in the table */
  name: string;
  /** its display name in the sheet view, or null (not a sheet's cell column, or no main window said) */
  label: string | null;
  hidden: boolean;
  /** the number-form and date-form columns beside a sheet's cell column */
  number: string | null;
  date: string | null;
}

export interface CatalogTable {
  table: string;
  /** the tab's name of the open sheet it holds, or null */
  sheet: string | null;
  columns: CatalogColumn[];
}

/** A table laid out as a sheet: its fixed columns are there. */
function isSheetTable(columns: readonly string[]): boolean {
  return columns.includes('ordinal') && columns.includes('deleted_at');
}

function tableEntry(table: string, columns: readonly string[], sheet: DirectorySheet | undefined): CatalogTable {
  if (!isSheetTable(columns)) {
    return { table, sheet: sheet?.name ?? null, columns: columns.map((name) => ({ name, label: null, hidden: false, number: null, date: null })) };
  }
  const present = new Set(columns);
  const named = new Map((sheet?.columns ?? []).map((c) => [c.origin, c]));
  const cells = columns.filter(isCellColumn);
  return {
    table,
    sheet: sheet?.name ?? null,
    columns: cells.map((name, p) => {
      const shown = named.get(name);
      // A sheet no view has shown yet has its columns' letters as their names.
      const label = sheet === undefined ? null : (shown?.name ?? columnLetters(p));
      return {
        name,
        label,
        hidden: shown?.hidden ?? false,
        number: present.has(numberColumn(name)) ? numberColumn(name) : null,
        date: present.has(dateColumn(name)) ? dateColumn(name) : null,
      };
    }),
  };
}

/** The open sheets first, in tab order, then every other table by name. A sheet whose table is gone is left out. */
export function buildCatalog(schema: Schema, sheets: readonly DirectorySheet[]): CatalogTable[] {
  const out: CatalogTable[] = [];
  const listed = new Set<string>();
  for (const sheet of sheets) {
    const columns = schema.get(sheet.table);
    if (columns === undefined || listed.has(sheet.table)) continue;
    listed.add(sheet.table);
    out.push(tableEntry(sheet.table, columns, sheet));
  }
  const others = [...schema.keys()].filter((t) => !listed.has(t)).sort();
  for (const table of others) out.push(tableEntry(table, schema.get(table)!, undefined));
  return out;
}

const PLAIN_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
// SQLite's keywords (sqlite.org/lang_keywords.html): a name that is one of them must be quoted.
const KEYWORDS = new Set(
  (
    'ABORT ACTION ADD AFTER ALL ALTER ALWAYS ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN BETWEEN BY ' +
    'CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS CURRENT CURRENT_DATE ' +
    'CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE DESC DETACH DISTINCT DO DROP EACH ' +
    'ELSE END ESCAPE EXCEPT EXCLUDE EXCLUSIVE EXISTS EXPLAIN FAIL FILTER FIRST FOLLOWING FOR FOREIGN FROM FULL ' +
    'GENERATED GLOB GROUP GROUPS HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER INSERT INSTEAD ' +
    'INTERSECT INTO IS ISNULL JOIN KEY LAST LEFT LIKE LIMIT MATCH MATERIALIZED NATURAL NO NOT NOTHING NOTNULL NULL ' +
    'NULLS OF OFFSET ON OR ORDER OTHERS OUTER OVER PARTITION PLAN PRAGMA PRECEDING PRIMARY QUERY RAISE RANGE ' +
    'RECURSIVE REFERENCES REGEXP REINDEX RELEASE RENAME REPLACE RESTRICT RETURNING RIGHT ROLLBACK ROW ROWS ' +
    'SAVEPOINT SELECT SET TABLE TEMP TEMPORARY THEN TIES TO TRANSACTION TRIGGER UNBOUNDED UNION UNIQUE UPDATE ' +
    'USING VACUUM VALUES VIEW VIRTUAL WHEN WHERE WINDOW WITH WITHOUT'
  ).split(' '),
);

/** A name as SQL text: as it is when it is a plain word and no keyword, else in double quotes. */
export function sqlName(name: string): string {
  if (PLAIN_NAME.test(name) && !KEYWORDS.has(name.toUpperCase())) return name;
  return '"' + name.replace(/"/g, '""') + '"';
}

/**
 * The editor's completion names: every table (with its sheet's name beside it) and, after "table." or an alias,
 * its columns, each also under its display name, which inserts the real name.
 */
export function completionNamespace(catalog: readonly CatalogTable[]): SQLNamespace {
  const namespace: Record<string, SQLNamespace> = {};
  for (const { table, sheet, columns } of catalog) {
    const children: Completion[] = [];
    for (const column of columns) {
      const about = column.label === null ? undefined : column.label;
      children.push({ label: column.name, apply: sqlName(column.name), type: 'property', detail: about });
      if (column.label !== null && column.label !== column.name) {
        children.push({ label: column.label, apply: sqlName(column.name), type: 'property', detail: '→ ' + column.name });
      }
      if (column.number) children.push({ label: column.number, type: 'property', detail: `${about ?? column.name} の数値` });
      if (column.date) children.push({ label: column.date, type: 'property', detail: `${about ?? column.name} の日付` });
    }
    // A dot in a key would read as a schema's name.
    namespace[table.replace(/\./g, '\\.')] = {
      self: { label: table, apply: sqlName(table), type: 'type', detail: sheet ?? undefined },
      children,
    };
  }
  return namespace;
}

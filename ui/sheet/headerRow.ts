// The sheet's header row: its first line, made the column names at the user's choice (the table settings,
// or the offer shown when the first row looks like names). The row stays in the table, marked as no live row
// (see HEADER_ROW_MARK), so the core leaves it out of pages, counts and searches, reports its texts with the
// sheet's columns and writes it first when the sheet is exported. Here: the statements that set and undo the
// choice, the row that would become the header, and what the choice does to the display names.

import { invoke } from '../transport';
import { columnLetters } from './columnLetters';
import type { ColumnState } from './columnState';
import { sqlIdentifier } from './editing/editStatements';
import { sqlString } from './pageQuery';
import { HEADER_ROW_MARK, isCellColumn } from './sheetLayout';

/** Column texts by origin. */
export type RowTexts = ReadonlyMap<string, string>;

/** What applying the table settings does to the header row. */
export type HeaderChoice =
  | { kind: 'keep' }
  /** the row with this id (the sheet's first row when it was chosen) becomes the header row */
  | { kind: 'set'; rowId: number; texts: RowTexts }
  /** the header row becomes the sheet's first data row again */
  | { kind: 'remove' };

/**
 * The statements that make the row `rowId` the header row, any earlier header row becoming a data row again;
 * with null, only the latter. The row must still be a live row, or nothing is marked.
 */
export function headerRowStatements(table: string, rowId: number | null): string[] {
  const t = sqlIdentifier(table);
  const mark = sqlString(HEADER_ROW_MARK);
  const unset = `UPDATE ${t} SET deleted_at = NULL WHERE deleted_at = ${mark}`;
  if (rowId === null) return [unset];
  return [unset, `UPDATE ${t} SET deleted_at = ${mark} WHERE id = ${rowId} AND deleted_at IS NULL`];
}

/** The sheet's first live row in its own order (whatever the view's sort, conditions and search), or null. */
export async function firstSheetRow(table: string, origins: readonly string[]): Promise<{ id: number; texts: RowTexts } | null> {
  if (origins.length === 0) return null;
  const page = await invoke('invoke_select', { table, columns: [...origins], offset: 0, limit: 1, order: {}, filters: [] });
  if (page.data.length === 0) return null;
  return { id: page.ids[0], texts: new Map(origins.map((o, i) => [o, page.data[0][i] ?? ''])) };
}

/** The header texts the core reported with the sheet's columns, by origin; null without a header row. */
export function headerTexts(columns: readonly string[], header: readonly string[] | undefined): RowTexts | null {
  if (header === undefined) return null;
  return new Map(columns.map((c, i) => [c, header[i] ?? '']));
}

/** The name a column has when nobody named it: its letters by its place among the sheet's cell columns. */
export function letterNames(columns: readonly string[]): RowTexts {
  return new Map(columns.filter(isCellColumn).map((origin, p) => [origin, columnLetters(p)]));
}

/** The columns named after the header texts (a column whose header text is empty keeps its name). */
export function namedByHeader(columns: readonly ColumnState[], texts: RowTexts): ColumnState[] {
  return columns.map((c) => {
    const text = texts.get(c.origin);
    return text === undefined || text === '' || text === c.name ? c : { ...c, name: text };
  });
}

/** The header taken back: a column still named after its header text gets its letters again; others keep theirs. */
export function namedWithoutHeader(columns: readonly ColumnState[], texts: RowTexts, letters: RowTexts): ColumnState[] {
  return columns.map((c) => {
    const letter = letters.get(c.origin);
    return letter !== undefined && texts.get(c.origin) === c.name ? { ...c, name: letter } : c;
  });
}

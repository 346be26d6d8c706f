// What the table settings dialog edits: the table name and a working copy of the column list (display names,
// shown or hidden). Taking the names from the grid's first row matches each value to the column it stands
// under by the column's origin, so with hidden columns no name lands on the wrong column and hidden columns
// keep theirs.

import type { ColumnState } from './columnState';

export interface TableSettings {
  table: string;
  columns: ColumnState[];
}

/** "3 / 5 列表示中" */
export function shownCountText(columns: readonly ColumnState[]): string {
  return `${columns.filter((c) => c.enable).length} / ${columns.length} 列表示中`;
}

/**
 * The working list with display names taken from the grid's first row: `gridOrigins[p]` is the origin of the
 * column the grid shows at position p, `firstRow[p]` its value there. Null (nothing to take) without a row,
 * or when the row has more values than the grid has known columns.
 */
export function namesFromFirstRow(
  working: readonly ColumnState[],
  gridOrigins: readonly string[],
  firstRow: readonly string[] | null,
): ColumnState[] | null {
  if (firstRow === null || firstRow.length === 0 || firstRow.length > gridOrigins.length) return null;
  const names = new Map(firstRow.map((value, p) => [gridOrigins[p], value]));
  return working.map((c) => {
    const name = names.get(c.origin);
    return name === undefined ? c : { ...c, name };
  });
}

/** Why a table name cannot be sent, or null when it can. SQLite itself takes an empty name. */
export function tableNameProblem(name: string): string | null {
  return name.trim() === '' ? 'テーブル名を入力してください' : null;
}

/** Why the columns cannot be applied, or null: a sheet view without a shown column has nothing to ask for. */
export function columnsProblem(columns: readonly ColumnState[]): string | null {
  return columns.some((c) => c.enable) ? null : '表示する列を1つ以上選んでください';
}

/** What the user is told when the rename did not happen; the sheet keeps its name. */
export function renameFailureText(reason: string): string {
  return 'テーブル名を変更できませんでした: ' + reason;
}

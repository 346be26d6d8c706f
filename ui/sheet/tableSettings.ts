// What the table settings dialog edits: the table name, a working copy of the column list (display names,
// shown or hidden) and the sheet's header row (see headerRow.ts).

import type { ColumnState } from './columnState';
import type { HeaderChoice } from './headerRow';

export interface TableSettings {
  table: string;
  columns: ColumnState[];
  header: HeaderChoice;
}

/** "3 / 5 列表示中" */
export function shownCountText(columns: readonly ColumnState[]): string {
  return `${columns.filter((c) => c.shown).length} / ${columns.length} 列表示中`;
}

/** Why a table name cannot be sent, or null when it can. SQLite itself takes an empty name. */
export function tableNameProblem(name: string): string | null {
  return name.trim() === '' ? 'テーブル名を入力してください' : null;
}

/** Why the columns cannot be applied, or null: a sheet view without a shown column has nothing to ask for. */
export function columnsProblem(columns: readonly ColumnState[]): string | null {
  return columns.some((c) => c.shown) ? null : '表示する列を1つ以上選んでください';
}

/** What the user is told when the rename did not happen; the sheet keeps its name. */
export function renameFailureText(reason: string): string {
  return 'テーブル名を変更できませんでした: ' + reason;
}

/** What the user is told when the header row could not be set or taken back. */
export function headerFailureText(reason: string): string {
  return 'ヘッダー行を変更できませんでした: ' + reason;
}

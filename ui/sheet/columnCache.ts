// Column settings of every sheet, kept for the life of the page: a sheet view that goes away (another tab
// chosen) leaves its column list here, and the next view of the same table starts from it, so sort, filters
// and widths survive tab switches.

import type { ColumnState } from './columnState';

const cache = new Map<string, ColumnState[]>();

export const columnCache = {
  get(table: string): ColumnState[] | undefined {
    const list = cache.get(table);
    return list && [...list];
  },
  set(table: string, columns: readonly ColumnState[]): void {
    cache.set(table, [...columns]);
  },
  /** The sheet was closed (see viewStateCache's forgetSheet). */
  drop(table: string): void {
    cache.delete(table);
  },
  /** The sheet's table got a new name: its settings follow it. */
  rename(oldTable: string, newTable: string): void {
    const list = cache.get(oldTable);
    if (list === undefined) return;
    cache.delete(oldTable);
    cache.set(newTable, list);
  },
};

// Column settings of every sheet, kept for the life of the page: a sheet view that goes away (another tab
// chosen) leaves its column list here, and the next view of the same table starts from it, so sort, filters
// and widths survive tab switches. Whoever tells other windows the columns' names listens to its changes.

import type { ColumnState } from './columnState';

const cache = new Map<string, ColumnState[]>();
const listeners = new Set<() => void>();
const changed = () => listeners.forEach((listener) => listener());

export const columnCache = {
  get(table: string): ColumnState[] | undefined {
    const list = cache.get(table);
    return list && [...list];
  },
  set(table: string, columns: readonly ColumnState[]): void {
    cache.set(table, [...columns]);
    changed();
  },
  /** The sheet was closed (see viewStateCache's forgetSheet). */
  drop(table: string): void {
    cache.delete(table);
    changed();
  },
  /** The sheet's table got a new name: its settings follow it. */
  rename(oldTable: string, newTable: string): void {
    const list = cache.get(oldTable);
    if (list === undefined) return;
    cache.delete(oldTable);
    cache.set(newTable, list);
    changed();
  },
  /** Calls `listener` after every change; returns the unsubscribe. */
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
};

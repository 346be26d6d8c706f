// Where the user was in each open sheet, so that a sheet chosen again comes back on the same page, with the
// same page size, scroll position and selection (its column settings are kept by the column cache).
//
// Lifetime: an entry is written by the sheet's view whenever its page, page size, scroll position or
// selection changes, and only while the view is on screen; it is dropped when the sheet is closed and moves
// with the sheet when its table is renamed (`forgetSheet`, `renameSheetState`, which also act on the column
// cache, so the two never disagree).

import { columnCache } from './columnCache';
import type { PageKey, PagePlace } from './page/pagePlace';

export interface SheetViewState extends PageKey {
  /** the page the grid showed, with its scroll position and selection; null before the first page arrived */
  shown: (PageKey & PagePlace) | null;
  /** the user closed the offer to make the first row the column names */
  headerOfferDeclined?: boolean;
  /** heights the user gave rows, by row id */
  rowHeights?: ReadonlyMap<number, number>;
}

const states = new Map<string, SheetViewState>();

export const viewStateCache = {
  get(table: string): SheetViewState | undefined {
    return states.get(table);
  },
  set(table: string, state: SheetViewState): void {
    states.set(table, state);
  },
};

/** The sheet was closed: nothing of it is kept. */
export function forgetSheet(table: string): void {
  states.delete(table);
  columnCache.drop(table);
}

/** The sheet's table got a new name: its state and column settings follow it. */
export function renameSheetState(oldTable: string, newTable: string): void {
  const state = states.get(oldTable);
  if (state !== undefined) {
    states.delete(oldTable);
    states.set(newTable, state);
  }
  columnCache.rename(oldTable, newTable);
}

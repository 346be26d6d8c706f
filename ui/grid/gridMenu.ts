// What the grid does when an item of its right-click menu is chosen, before the program hears of it: copy and
// cut go through the library's copy (cut then clears the cells as one edit), row removal takes the rows out of
// the grid, undo and redo step the grid's history. Over rows the grid does not hold yet, a copy or cut is
// handed to the program to fetch the rows (nothing is cleared) and a removal is refused as
// `remove_row_unheld`. A read-only grid does nothing but copy.

import { rangeValues, rowsOfRanges } from './gridSelection';
import type { GridRange } from './gridTypes';

export interface GridMenuActions {
  readOnly: boolean;
  rowCount: number;
  coversUnheld(ranges: readonly GridRange[]): boolean;
  copyUnheld(ranges: GridRange[]): void;
  copy(): void;
  clear(cells: Array<{ row: number; col: number; value: string }>): void;
  removeRows(rows: number[]): void;
  undo(): void;
  redo(): void;
  /** the program's own part of the item (it also hears of `remove_row_unheld`) */
  chosen(key: string, ranges: GridRange[]): void;
}

export function runMenuItem(key: string, ranges: GridRange[], actions: GridMenuActions): void {
  if (actions.readOnly && key !== 'copy') return;
  const unheld = actions.coversUnheld(ranges);
  if ((key === 'copy' || key === 'cut') && unheld) {
    actions.copyUnheld(ranges);
    return;
  }
  if (key === 'remove_row' && unheld) {
    actions.chosen('remove_row_unheld', ranges);
    return;
  }
  if (key === 'copy' || key === 'cut') {
    actions.copy();
    if (key === 'cut') {
      const cleared: Array<{ row: number; col: number; value: string }> = [];
      rangeValues(ranges, (row, col) => {
        cleared.push({ row, col, value: '' });
        return '';
      });
      actions.clear(cleared);
    }
  } else if (key === 'remove_row' && ranges.length > 0) {
    actions.removeRows(rowsOfRanges(ranges, actions.rowCount));
  } else if (key === 'undo') {
    actions.undo();
  } else if (key === 'redo') {
    actions.redo();
  }
  actions.chosen(key, ranges);
}

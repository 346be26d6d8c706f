// The grids' right-click menus: one table of items (key and text), and the list each grid shows. The sheet's
// grid edits the sheet (paste and new rows included); a console result is edited in place and offers only
// what the grid carries out itself.

import type { ContextMenuEntry } from './gridTypes';

const ITEMS = {
  cut: '切り取り',
  copy: 'コピー',
  paste: '貼り付け',
  insert_row_above: '行を上に挿入',
  insert_row_below: '行を下に挿入',
  remove_row: '行を削除',
  undo: '元に戻す',
  redo: 'やり直し',
} as const;

type MenuItem = keyof typeof ITEMS;

function menu(keys: ReadonlyArray<MenuItem | 'separator'>): ContextMenuEntry[] {
  return keys.map((key) => (key === 'separator' ? key : { key, label: ITEMS[key] }));
}

/** The sheet view's grid. */
export const SHEET_MENU = menu([
  'cut',
  'copy',
  'paste',
  'separator',
  'insert_row_above',
  'insert_row_below',
  'separator',
  'remove_row',
  'separator',
  'undo',
  'redo',
]);

/** A query result's grid. */
export const RESULT_MENU = menu(['cut', 'copy', 'separator', 'remove_row', 'separator', 'undo', 'redo']);

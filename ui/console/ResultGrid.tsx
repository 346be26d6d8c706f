// One result in a grid: the column names as headers, row numbers from 1, 150 px columns. The user may sort
// by clicking a header, move columns, select, copy, fill and edit; edits change only the rows the console
// holds (the grid edits them in place, so they are still there when the tab comes back) and never reach the
// core.

import { useCallback } from 'react';
import SheetGrid from '../grid/SheetGrid';
import type { ContextMenuEntry } from '../grid/gridTypes';
import { formatCount } from '../common/formatCount';
import '../style/sheet.css';
import type { QueryResult } from './consoleQuery';

const MENU: { items: ContextMenuEntry[]; onSelect(): void } = {
  items: [
    { key: 'copy', label: 'コピー' },
    { key: 'cut', label: '切り取り' },
    'separator',
    { key: 'remove_row', label: '行を削除' },
    'separator',
    { key: 'undo', label: '元に戻す' },
    { key: 'redo', label: 'やり直し' },
  ],
  // The grid carries out every item itself.
  onSelect() {},
};

export default function ResultGrid({ result }: { result: QueryResult }) {
  const rowHeader = useCallback((row: number) => formatCount(row + 1), []);
  return (
    <div className="result-grid">
      <SheetGrid data={result.rows} headers={result.columns} rowHeader={rowHeader} sortOnHeaderClick contextMenu={MENU} />
    </div>
  );
}

// One result in a grid: the column names as headers, row numbers from 1, 150 px columns. The user may sort
// by clicking a header, move columns, select, copy, fill and edit; edits change only the rows the console
// holds (the grid edits them in place, so they are still there when the tab comes back) and never reach the
// core.

import { useCallback } from 'react';
import SheetGrid from '../grid/SheetGrid';
import { RESULT_MENU } from '../grid/contextMenuEntries';
import { formatCount } from '../common/formatCount';
import '../style/sheet.css';
import type { QueryResult } from './consoleQuery';

// The grid carries out every item itself.
const MENU = { items: RESULT_MENU, onSelect() {} };

export default function ResultGrid({ result }: { result: QueryResult }) {
  const rowHeader = useCallback((row: number) => formatCount(row + 1), []);
  return (
    <div className="result-grid">
      <SheetGrid data={result.rows} headers={result.columns} rowHeader={rowHeader} sortOnHeaderClick contextMenu={MENU} />
    </div>
  );
}

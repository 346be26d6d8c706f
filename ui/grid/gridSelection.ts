// Conversions between the grid library's selection and the program's ranges (both corners included).
// Ranges come in selection order: earlier Ctrl ranges first, the current range last; whole rows picked by
// their headers and whole columns picked by theirs follow as full-width and full-height ranges.

import { CompactSelection, type GridSelection, type Rectangle } from '@glideapps/glide-data-grid';
import type { GridRange } from './gridTypes';

const toRange = (r: Rectangle): GridRange => ({
  row1: r.y,
  col1: r.x,
  row2: r.y + r.height - 1,
  col2: r.x + r.width - 1,
});

const toRect = (r: GridRange): Rectangle => ({
  x: r.col1,
  y: r.row1,
  width: r.col2 - r.col1 + 1,
  height: r.row2 - r.row1 + 1,
});

/** Contiguous runs of a selection of indexes, as [first, last] pairs. */
function runs(selection: CompactSelection): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  for (const i of selection) {
    const last = out[out.length - 1];
    if (last && last[1] === i - 1) last[1] = i;
    else out.push([i, i]);
  }
  return out;
}

export function selectionToRanges(selection: GridSelection, rowCount: number, columnCount: number): GridRange[] {
  const ranges: GridRange[] = [];
  if (selection.current) {
    ranges.push(...selection.current.rangeStack.map(toRange), toRange(selection.current.range));
  }
  for (const [a, b] of runs(selection.rows)) ranges.push({ row1: a, col1: 0, row2: b, col2: columnCount - 1 });
  for (const [a, b] of runs(selection.columns)) ranges.push({ row1: 0, col1: a, row2: rowCount - 1, col2: b });
  return ranges;
}

export function rangeInside(range: GridRange, rowCount: number, columnCount: number): boolean {
  return (
    range.row1 >= 0 &&
    range.col1 >= 0 &&
    range.row1 <= range.row2 &&
    range.col1 <= range.col2 &&
    range.row2 < rowCount &&
    range.col2 < columnCount
  );
}

/** The ranges as the library's selection: the last one is current, started at its top-left cell. */
export function rangesToSelection(ranges: readonly GridRange[]): GridSelection {
  const empty = { columns: CompactSelection.empty(), rows: CompactSelection.empty() };
  if (ranges.length === 0) return empty;
  const last = ranges[ranges.length - 1];
  return {
    ...empty,
    current: { cell: [last.col1, last.row1], range: toRect(last), rangeStack: ranges.slice(0, -1).map(toRect) },
  };
}

/** Values of every cell of the ranges, range by range, each row by row from left to right. */
export function rangeValues(ranges: readonly GridRange[], cell: (row: number, col: number) => string): string[] {
  // Sized up front: a whole page of 50,000 rows by 10 columns is half a million texts, and growing the list
  // cell by cell costs more than reading them.
  let size = 0;
  for (const r of ranges) size += Math.max(r.row2 - r.row1 + 1, 0) * Math.max(r.col2 - r.col1 + 1, 0);
  const values = new Array<string>(size);
  let at = 0;
  for (const r of ranges) {
    for (let row = r.row1; row <= r.row2; row++) {
      for (let col = r.col1; col <= r.col2; col++) values[at++] = cell(row, col);
    }
  }
  return values;
}

/** Every row some range covers, each once, top to bottom: what "remove rows" takes out of the grid. */
export function rowsOfRanges(ranges: readonly GridRange[], rowCount: number): number[] {
  const rows = new Set<number>();
  for (const r of ranges) {
    for (let row = Math.max(0, r.row1); row <= Math.min(r.row2, rowCount - 1); row++) rows.add(row);
  }
  return [...rows].sort((a, b) => a - b);
}

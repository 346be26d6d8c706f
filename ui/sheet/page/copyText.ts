// The text a copy puts on the clipboard, as the grid library writes it for the rows it holds: cells joined
// by tabs, rows by line breaks, and a cell holding a tab, a line break or a double quote written between
// double quotes with its quotes doubled; and which cells of a selection of several ranges it copies. A copy
// of rows the view had to fetch first gives the same text.

import type { GridRange } from '../../grid/gridTypes';

export function copyText(rows: ReadonlyArray<readonly string[]>): string {
  return rows.map((row) => row.map(quoted).join('\t')).join('\n');
}

function quoted(text: string): string {
  return /[\t\n"]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

/** A selection as the view's grid reports it (ranges in its own order) and its current range, if any. */
export interface CopiedSelection {
  ranges: readonly GridRange[];
  current: GridRange | null;
}

/**
 * What the grid library copies of a selection, in its order: the current range alone when there is one (the
 * ranges added with Ctrl stay out); else the selected rows, whole, top to bottom; else the selected columns,
 * whole, side by side. Rows and columns are never selected together. `sideBySide`: each range's rows are
 * joined to the rows of the ranges before it rather than put below them.
 */
export function copiedRanges(
  { ranges, current }: CopiedSelection,
  columnCount: number,
): { ranges: GridRange[]; sideBySide: boolean } {
  if (current !== null) return { ranges: [current], sideBySide: false };
  const wholeRows = ranges.every((r) => r.col1 === 0 && r.col2 === columnCount - 1);
  return { ranges: [...ranges], sideBySide: !wholeRows };
}

/** The cells read for each copied range, put together as the library would. */
export function copiedCells(blocks: ReadonlyArray<string[][]>, sideBySide: boolean): string[][] {
  if (!sideBySide) return blocks.flat();
  return (blocks[0] ?? []).map((_, i) => blocks.flatMap((block) => block[i] ?? []));
}

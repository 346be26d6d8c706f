// Row heights the user sets: dragging the lower border of a row header makes that row taller or shorter, a
// double-click there fits the row to the lines of its cells. The grid library has neither (it only takes a
// height per row), so the adapter finds the border under the pointer and works the drag itself; this module
// holds the arithmetic.

import { ROW_HEIGHT } from './gridTheme';

/** How close to a row's lower border (in pixels, from either side) the pointer grabs it. */
export const BORDER_GRAB = 4;
/** A row is never made lower than this. */
export const MIN_ROW_HEIGHT = 16;
/** Each line of a cell's text beyond the first adds this much (the cell font's line spacing). */
export const LINE_HEIGHT = 19;

/**
 * The row whose lower border the pointer is at, over row `row`'s header at `y` pixels from its top (the row
 * `height` high): the row itself near its bottom, the row above near its top; null elsewhere.
 */
export function rowBorderAt(row: number, y: number, height: number): number | null {
  if (height - y <= BORDER_GRAB) return row;
  if (y < BORDER_GRAB && row > 0) return row - 1;
  return null;
}

/** The height a drag that started at `start` px and moved `dy` px gives. */
export function draggedHeight(start: number, dy: number): number {
  return Math.max(MIN_ROW_HEIGHT, Math.round(start + dy));
}

/** The height that shows every line of the row's texts (a row of one-line texts gets the usual height). */
export function fittedHeight(texts: readonly string[]): number {
  let lines = 1;
  for (const text of texts) {
    let n = 1;
    for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
    if (n > lines) lines = n;
  }
  return ROW_HEIGHT + (lines - 1) * LINE_HEIGHT;
}

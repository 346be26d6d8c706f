// Where the grid stands on a page that arrives: a reload of the page on screen (same offset and page size:
// the refresh button, a commit, rows arriving while the sheet loads) keeps the scroll position and the
// selection; a view that comes back to a sheet shows the page it left where the user left it; any other page
// starts at its first row with nothing selected, keeping only the sideways scroll so the same columns stay
// in sight.

import type { GridRange, ScrollOffsets } from '../../grid/gridTypes';

/** Which page: its first row and its size (0 = every row). */
export interface PageKey {
  offset: number;
  pageSize: number;
}

export interface PagePlace {
  scroll: ScrollOffsets;
  selection: GridRange[];
}

export function samePage(a: PageKey, b: PageKey): boolean {
  return a.offset === b.offset && a.pageSize === b.pageSize;
}

/**
 * `onScreen`: the page the grid shows now (null before the first page); `current`: its scroll and selection;
 * `left`: the page and place a view of this sheet had when the user left it, until the first page arrives.
 */
export function placeForArrivingPage(
  arriving: PageKey,
  onScreen: PageKey | null,
  current: PagePlace,
  left: (PageKey & PagePlace) | null,
): PagePlace {
  if (left !== null && samePage(arriving, left)) return { scroll: left.scroll, selection: left.selection };
  if (onScreen !== null && samePage(arriving, onScreen)) return current;
  return { scroll: { top: 0, left: onScreen === null ? 0 : current.scroll.left }, selection: [] };
}

// Which page the sheet view asks for and what it has on screen, as a reducer: the page asked for (its offset,
// its size, and a stamp that every reload renews), the page that arrived last (a new key creates a new grid),
// the sheet's total, how many page loads are on their way (the overlay is up while there is one), the entry
// whose first page came or was given up on, and why the page could not be loaded again after a commit.
//
// Also the two decisions a page's first block makes: how many rows the page has (the count may come after it)
// and whether the view falls back to the last page of the matching rows instead of an empty one.

import type { FileEntry } from '../../workspace/fileList';
import type { ScrollOffsets } from '../../grid/gridTypes';
import { lastOffset } from '../paging';
import { pageRowCount } from './pageBlocks';
import { PageRows } from '../../grid/pageRows';

/** One page as the core returns it; a new key creates a new grid. */
export interface Page {
  key: number;
  /** the page's rows as far as their blocks arrived */
  data: PageRows<string[]>;
  /** how many rows the page has */
  rows: number;
  /** the offset it was asked for with */
  offset: number;
  /** where the new grid is scrolled to */
  scroll: ScrollOffsets | null;
}

export interface PageLoads {
  offset: number;
  pageSize: number;
  /** counts the reloads the user or a change of settings asked for */
  refreshStamp: number;
  /** the sheet's row count, as the last page or column list said */
  total: number;
  page: Page;
  /** page loads (and header changes) on their way to the core and back */
  running: number;
  /** the entry whose first page came or was given up on: until it is the entry on screen, a load is to come */
  firstPageFor: FileEntry | null;
  /** why the page could not be loaded again after a commit went through */
  reloadFailure: string | null;
}

export type PageLoadAction =
  | { type: 'move'; offset: number }
  | { type: 'pageSize'; pageSize: number }
  | { type: 'reload' }
  | { type: 'started' }
  | { type: 'ended' }
  | { type: 'total'; total: number }
  | { type: 'arrived'; page: Page }
  | { type: 'shortened'; rows: number }
  | { type: 'reloadFailed'; message: string }
  | { type: 'firstPageDone'; entry: FileEntry };

export function initialPageLoads(saved: { offset: number; pageSize: number }): PageLoads {
  return {
    offset: saved.offset,
    pageSize: saved.pageSize,
    refreshStamp: 0,
    total: 100,
    page: { key: 0, data: PageRows.empty(0), rows: 0, offset: 0, scroll: null },
    running: 0,
    firstPageFor: null,
    reloadFailure: null,
  };
}

export function pageLoadsReducer(state: PageLoads, action: PageLoadAction): PageLoads {
  switch (action.type) {
    case 'move':
      return action.offset === state.offset ? state : { ...state, offset: action.offset };
    case 'pageSize':
      // Another page size starts from the first row.
      return { ...state, pageSize: action.pageSize, offset: 0 };
    case 'reload':
      return { ...state, refreshStamp: state.refreshStamp + 1 };
    case 'started':
      return { ...state, running: state.running + 1 };
    case 'ended':
      return { ...state, running: Math.max(0, state.running - 1) };
    case 'total':
      return action.total === state.total ? state : { ...state, total: action.total };
    case 'arrived':
      return { ...state, page: action.page, reloadFailure: null };
    case 'shortened':
      // Only ever cut: rows past the real end of a page counted after it.
      return action.rows >= state.page.rows ? state : { ...state, page: { ...state.page, rows: action.rows } };
    case 'reloadFailed':
      return { ...state, reloadFailure: action.message };
    case 'firstPageDone':
      return { ...state, firstPageFor: action.entry };
  }
}

/** Whether a page load is still to come or on its way for `entry`. */
export function pageLoading(state: PageLoads, entry: FileEntry): boolean {
  return state.running > 0 || state.firstPageFor !== entry;
}

export interface FirstBlock {
  /** rows in the first block */
  length: number;
  /** rows passing the conditions and the search: a number, null while counted after the page, undefined when
   * nothing narrows the rows (the total holds) */
  matched: number | null | undefined;
  total: number;
}

/**
 * The row count of a page at `from`, `size` rows long (0 = every row), whose first block (asked for with
 * `limit`) came back as `block`; `provisional` while the count is still to come and the page was given its
 * largest possible length.
 */
export function arrivingRowCount(
  from: number,
  size: number,
  limit: number,
  block: FirstBlock,
): { rows: number; provisional: boolean } {
  const known = block.matched === undefined ? block.total : block.matched;
  if (known !== null) return { rows: Math.max(pageRowCount(from, size, known), block.length), provisional: false };
  // A first block that came back short is the whole page.
  if (block.length < limit) return { rows: block.length, provisional: false };
  return { rows: pageRowCount(from, size, block.total), provisional: true };
}

/**
 * Conditions or a search left fewer matching rows than the offset: rather than an empty page, the offset of
 * the last page of the matching rows; null when the page stands.
 */
export function fallbackOffset(narrowed: boolean, from: number, size: number, block: FirstBlock): number | null {
  if (!narrowed || block.length > 0 || from === 0 || size === 0) return null;
  if (typeof block.matched !== 'number' || block.matched === 0) return null;
  return lastOffset(size, block.matched);
}

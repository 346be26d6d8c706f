// Paging of the sheet view: the page-size choices, where each paging button moves the offset, and the range
// and total texts of the toolbar. Pages are not aligned to multiples of the page size: the last page always
// ends at the last row, so from offset 1,500 of 2,500 rows "previous" goes to 500.
//
// A page size of 0 means every row ("全て"); the core then ignores the offset, so at that size the view keeps
// the offset at 0 and the moving buttons have nothing to do.

import { formatCount } from '../common/formatCount';

export const DEFAULT_PAGE_SIZE = 1000;

/** The drop-down's choices, in menu order; 0 is "every row". */
export const PAGE_SIZES = [100, 500, 1000, 5000, 10000, 50000, 0] as const;

/** Text of a page-size choice and of the drop-down's button: "1,000 件", or "全て" for every row. */
export function pageSizeLabel(pageSize: number): string {
  return pageSize === 0 ? '全て' : formatCount(pageSize) + ' 件';
}

export function previousOffset(offset: number, pageSize: number): number {
  if (pageSize === 0) return 0;
  return Math.max(0, offset - pageSize);
}

export function nextOffset(offset: number, pageSize: number, total: number): number {
  if (pageSize === 0) return 0;
  return Math.max(0, Math.min(offset + pageSize, total - pageSize));
}

export function lastOffset(pageSize: number, total: number): number {
  if (pageSize === 0) return 0;
  return Math.max(0, total - pageSize);
}

export function canGoPrevious(offset: number, pageSize: number): boolean {
  return pageSize !== 0 && offset > 0;
}

export function canGoNext(offset: number, pageSize: number, total: number): boolean {
  return pageSize !== 0 && offset < total - pageSize;
}

/**
 * "first-last件" for the page on screen (n = rows in the grid). A short page (fewer rows than the sheet)
 * reads from offset + 1 to offset + page size; when the sheet has no more rows than the grid it reads n-n.
 * With every row on one page the range is simply 1 to n. A page without rows reads "0件".
 */
export function rangeText(offset: number, pageSize: number, total: number, n: number): string {
  if (n === 0) return '0件';
  let first: number;
  let last: number;
  if (pageSize === 0) {
    first = 1;
    last = n;
  } else {
    first = total >= n ? offset + 1 : n;
    last = total > n ? offset + pageSize : n;
  }
  return `${formatCount(first)}-${formatCount(last)}件`;
}

export function totalText(total: number): string {
  return '全 ' + formatCount(total) + ' 件';
}

/** The rows that pass the conditions and the search, before the sheet's total: "該当 12 件" ("該当 12… 件" while
 * they are still being counted). */
export function matchedText(matched: number, counting = false): string {
  return '該当 ' + formatCount(matched) + (counting ? '…' : '') + ' 件';
}

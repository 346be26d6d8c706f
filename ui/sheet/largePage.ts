// Showing every row at once draws them all into one grid: beyond this many rows the window stops answering
// for a long time and takes gigabytes, so the user is asked first.

export const LARGE_PAGE_ROWS = 200000;

/** Whether choosing this page size for a sheet of `total` rows needs the user's confirmation. */
export function needsLargePageWarning(pageSize: number, total: number): boolean {
  return pageSize === 0 && total > LARGE_PAGE_ROWS;
}

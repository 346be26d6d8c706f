// How a page is fetched as blocks. A page of any size (1,000 rows or every row of the sheet) is a window:
// its row count comes with its first block (the count `invoke_select` gives), and the rows are asked for in
// blocks of BLOCK_ROWS with the page request's own offset and limit, so every block holds exactly the rows
// the whole page would hold there, in its order. The blocks in view (and one on each side) are fetched as the
// user scrolls or jumps; at most HELD_BLOCKS stay, the farthest from the view going first, never one that
// holds edits not yet committed.

/**
 * Rows per block: a default page of 1,000 rows is one request, as before, and a jump to a far place waits for
 * one block of 2,000 rows (a block of 5,000 took twice as long to arrive on a busy machine).
 */
export const BLOCK_ROWS = 2000;
/** Blocks held at most besides those with edits: 80,000 rows, a few tens of MB in the web process. */
export const HELD_BLOCKS = 40;

/** Where a page starts among the matching rows: "every row" (page size 0) starts at the first. */
export function pageStart(offset: number, pageSize: number): number {
  return pageSize === 0 ? 0 : offset;
}

/** How many rows the page holds, once the number of matching rows is known. */
export function pageRowCount(offset: number, pageSize: number, matched: number): number {
  if (pageSize === 0) return Math.max(0, matched);
  return Math.max(0, Math.min(pageSize, matched - offset));
}

/** The offset and limit that fetch block `block` of a page (`rows` long when known; null before). */
export function blockWindow(
  offset: number,
  pageSize: number,
  block: number,
  rows: number | null,
): { offset: number; limit: number } {
  const from = block * BLOCK_ROWS;
  const end = Math.min(pageSize === 0 ? Infinity : pageSize, rows ?? Infinity, from + BLOCK_ROWS);
  return { offset: pageStart(offset, pageSize) + from, limit: Math.max(1, end - from) };
}

export function blockOf(row: number): number {
  return Math.floor(row / BLOCK_ROWS);
}

/** The blocks of rows `first`..`last` of a page of `rows` rows, then one block on each side. */
export function blocksInView(first: number, last: number, rows: number): number[] {
  if (rows <= 0) return [];
  const top = blockOf(Math.max(0, Math.min(first, rows - 1)));
  const bottom = blockOf(Math.max(0, Math.min(Math.max(first, last), rows - 1)));
  const lastBlock = blockOf(rows - 1);
  const list: number[] = [];
  for (let b = top; b <= bottom; b++) list.push(b);
  if (bottom < lastBlock) list.push(bottom + 1);
  if (top > 0) list.push(top - 1);
  return list;
}

/** Blocks to let go of so that at most `max` stay: the farthest from `center` first, never a kept one. */
export function blocksToDrop(held: Iterable<number>, center: number, keep: (block: number) => boolean, max = HELD_BLOCKS): number[] {
  const list = [...held];
  if (list.length <= max) return [];
  const droppable = list.filter((b) => !keep(b)).sort((a, b) => Math.abs(b - center) - Math.abs(a - center));
  return droppable.slice(0, Math.max(0, list.length - max));
}

/** Consecutive runs of page rows (each [first, count]) that cover the rows `rows` (ascending, distinct). */
export function rowRuns(rows: readonly number[], longest = 20000): Array<[number, number]> {
  const runs: Array<[number, number]> = [];
  for (const row of rows) {
    const last = runs.at(-1);
    if (last && last[0] + last[1] === row && last[1] < longest) last[1]++;
    else runs.push([row, 1]);
  }
  return runs;
}

// The blocks of the page on screen: which are held, which are on their way, and what arrives where. A page
// that arrives starts a new window (its first block came with it); scrolling or a jump asks for the blocks in
// view; a block that arrives lands its rows on the grid rows they now stand at (rows put in or taken out by
// pending edits move them, see pageRows.ts) and the blocks farthest from the view are let go, never one
// holding a row with pending edits, nor any while rows were put in or taken out. An answer for a page that
// is no longer on screen is dropped.
//
// Nothing here knows React or the grid library: the view hands in how to fetch and where rows go.

import type { SheetSelectResult } from '../../transport';
import { blockOf, blocksInView, blocksToDrop, blockWindow, BLOCK_ROWS, rowRuns } from './pageBlocks';
import { arrivedRow, shiftedRow, type RowShift } from '../../grid/pageRows';

/** Where the rows of a block go, and what the window must know of the pending edits. */
export interface WindowSink {
  /** a page row arrived: it stands at grid row `row` */
  fill(rows: ReadonlyArray<{ row: number; cells: string[]; id: number; position: number }>): void;
  /** grid rows let go of */
  drop(rows: readonly number[]): void;
  /** grid rows put in or taken out since the page arrived, oldest first */
  shifts(): RowShift[];
  /** ids of rows that pending (or undone) edits name */
  editedIds(): ReadonlySet<number>;
}

/** The rows `offset`..`offset + limit - 1` of the page's matching rows, with the page's columns and order. */
export type FetchRows = (offset: number, limit: number) => Promise<SheetSelectResult>;

export class PageWindow {
  private page = 0;
  private offset = 0;
  private pageSize = 0;
  private rows = 0;
  private fetchRows: FetchRows | null = null;
  private held = new Map<number, number[]>();
  private onTheWay = new Set<number>();
  private view: [number, number] = [0, 0];

  constructor(
    private readonly sink: WindowSink,
    /** told how many blocks are on their way whenever that changes */
    private readonly onLoading: (blocks: number) => void = () => {},
  ) {}

  /** A new page on screen: `rows` long, its first block (`first`) in hand. */
  start(page: number, offset: number, pageSize: number, rows: number, fetchRows: FetchRows, first: SheetSelectResult): void {
    this.page = page;
    this.offset = offset;
    this.pageSize = pageSize;
    this.rows = rows;
    this.fetchRows = fetchRows;
    this.held = new Map([[0, first.ids.slice(0, BLOCK_ROWS)]]);
    this.onTheWay = new Set();
    this.onLoading(0);
  }

  /** No page any more (the view goes, or a page failed): answers still on their way are dropped. */
  stop(): void {
    this.page = -1;
    this.fetchRows = null;
    this.held = new Map();
    this.onTheWay.clear();
    this.onLoading(0);
  }

  blocksOnTheWay(): number {
    return this.onTheWay.size;
  }

  heldBlocks(): number[] {
    return [...this.held.keys()];
  }

  /** Grid rows `first`..`last` are in view: their blocks (and one on each side) are asked for. */
  inView(first: number, last: number): void {
    this.view = [first, last];
    const shifts = this.sink.shifts();
    const top = pageRowNear(shifts, first, this.rows);
    const bottom = pageRowNear(shifts, last, this.rows);
    for (const block of blocksInView(top, bottom, this.rows)) this.fetch(block);
  }

  private fetch(block: number): void {
    const fetchRows = this.fetchRows;
    if (fetchRows === null || this.held.has(block) || this.onTheWay.has(block)) return;
    const page = this.page;
    const { offset, limit } = blockWindow(this.offset, this.pageSize, block, this.rows);
    this.onTheWay.add(block);
    this.onLoading(this.onTheWay.size);
    fetchRows(offset, limit).then(
      (result) => {
        if (page !== this.page) return;
        this.onTheWay.delete(block);
        this.arrive(block, result);
        this.onLoading(this.onTheWay.size);
      },
      () => {
        // The placeholders stay; scrolling there again asks again.
        if (page !== this.page) return;
        this.onTheWay.delete(block);
        this.onLoading(this.onTheWay.size);
      },
    );
  }

  private arrive(block: number, result: SheetSelectResult): void {
    const shifts = this.sink.shifts();
    const start = block * BLOCK_ROWS;
    const rows: Array<{ row: number; cells: string[]; id: number; position: number }> = [];
    result.data.forEach((cells, i) => {
      const row = shiftedRow(shifts, start + i);
      if (row !== null) rows.push({ row, cells, id: result.ids[i], position: result.ordinals[i] });
    });
    this.held.set(block, result.ids);
    this.sink.fill(rows);
    this.letGo();
  }

  private letGo(): void {
    const shifts = this.sink.shifts();
    // Rows put in or taken out: positions and blocks no longer line up simply; everything stays until the
    // commit or the next page.
    if (shifts.length > 0) return;
    const edited = this.sink.editedIds();
    const keep = (block: number) => edited.size > 0 && (this.held.get(block) ?? []).some((id) => edited.has(id));
    const center = blockOf(Math.max(0, Math.floor((this.view[0] + this.view[1]) / 2)));
    for (const block of blocksToDrop(this.held.keys(), center, keep)) {
      const start = block * BLOCK_ROWS;
      const count = this.held.get(block)?.length ?? 0;
      this.held.delete(block);
      this.sink.drop(Array.from({ length: count }, (_, i) => start + i));
    }
  }
}

/** The page row of grid row `row`, or of the nearest row above it that came from the page. */
function pageRowNear(shifts: readonly RowShift[], row: number, rows: number): number {
  for (let r = row; r >= 0; r--) {
    const at = arrivedRow(shifts, r);
    if (at !== null) return Math.min(at, Math.max(0, rows - 1));
  }
  return 0;
}

/** Cells of page rows the view does not hold, fetched in runs; null when cancelled. */
export async function fetchPageRows(
  fetchRows: FetchRows,
  pageRows: readonly number[],
  onProgress: (done: number, total: number) => void,
  cancelled: () => boolean,
): Promise<Map<number, string[]> | null> {
  const found = new Map<number, string[]>();
  let done = 0;
  for (const [first, count] of rowRuns(pageRows)) {
    if (cancelled()) return null;
    const result = await fetchRows(first, count);
    result.data.forEach((cells, i) => found.set(first + i, cells));
    done += count;
    onProgress(done, pageRows.length);
  }
  return cancelled() ? null : found;
}

// The sheet view's page as a window, as a hook: the blocks of the page on screen (pageWindow.ts) landing in
// the grid and in the edit state's rows, the rows in view reported on the view's root element (set on the
// element, so scrolling renders nothing), and what needs rows the view may not hold: the statistics of a
// selection (the core's, or worked out here from fetched rows while edits are pending) and a copy, which
// fetches its rows first with a notice and a cancel when there are many.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { writeClipboardText } from '../../console/clipboard';
import { invoke, type SelectArgs, type SheetSelectResult } from '../../transport';
import { addSums, cellSums, type CellSums } from '../../workspace/selectionStats';
import { pendingCount, rowShifts, type EditState } from '../editing/pendingEdits';
import type { GridHandle, GridRange } from '../../grid/gridTypes';
import { copiedCells, copiedRanges, copyText } from './copyText';
import { BLOCK_ROWS, pageStart } from './pageBlocks';
import { arrivedRow } from '../../grid/pageRows';
import { fetchPageRows, PageWindow, type FetchRows, type WindowSink } from './pageWindow';

export interface CopyState {
  done: number;
  total: number;
  cancel: () => void;
}

interface Options {
  gridRef: RefObject<GridHandle | null>;
  /** the view's root element, which shows the rows in view */
  rootRef: RefObject<HTMLElement | null>;
  editsRef: { readonly current: EditState };
  /** cell columns of the grid's columns, in screen order, as they are now */
  shownOrigins: () => string[];
}

export function usePageWindow({ gridRef: grid, rootRef, editsRef, shownOrigins }: Options) {
  const alive = useRef(true);
  const [blocksLoading, setBlocksLoading] = useState(0);
  const [copying, setCopying] = useState<CopyState | null>(null);
  // The page on screen: its request (columns, order, conditions and search as it was asked for) and where it
  // starts among the matching rows.
  const source = useRef<{ args: SelectArgs; start: number } | null>(null);
  const viewRows = useRef<[number, number]>([0, 0]);

  const showViewRows = useCallback(() => {
    const el = rootRef.current;
    if (!el) return;
    const [first, last] = viewRows.current;
    const held = editsRef.current.rows;
    const numbers: string[] = [];
    for (let row = first; row <= Math.min(last, first + 9, held.length - 1); row++) {
      const ref = held.get(row);
      numbers.push(ref === undefined ? '' : String(ref.position ?? 0));
    }
    el.dataset.viewRowNumbers = numbers.join(',');
    el.dataset.viewFirstRow = String(first);
  }, [rootRef, editsRef]);

  // What the window does with the blocks it gets and drops: the rows land in the edit state's rows and in the
  // grid, and leave both.
  const fill = useCallback(
    (rows: Parameters<WindowSink['fill']>[0]) => {
      const held = editsRef.current.rows;
      for (const r of rows) held.set(r.row, { id: r.id, position: r.position });
      grid.current?.fillRows(rows.map((r) => [r.row, r.cells] as const));
      showViewRows();
    },
    [editsRef, grid, showViewRows],
  );
  const drop = useCallback(
    (rows: number[]) => {
      const held = editsRef.current.rows;
      for (const row of rows) held.drop(row);
      grid.current?.dropRows(rows);
    },
    [editsRef, grid],
  );
  const shifts = useCallback(() => rowShifts(editsRef.current), [editsRef]);
  const edited = useCallback(() => editedIds(editsRef.current), [editsRef]);
  const loadingChanged = useCallback((n: number) => alive.current && setBlocksLoading(n), []);
  // One window for the view's pages, let go of with the view (its held ids and its page request with it).
  const pageWindow = useRef<PageWindow | null>(null);
  useEffect(() => {
    alive.current = true;
    const made = new PageWindow({ fill, drop, shifts, editedIds: edited }, loadingChanged);
    pageWindow.current = made;
    return () => {
      alive.current = false;
      made.stop();
      pageWindow.current = null;
      source.current = null;
    };
  }, [fill, drop, shifts, edited, loadingChanged]);

  /** A page arrived: `rows` long, asked for with `args` (its first block), its first block `first`. */
  const start = useCallback(
    (key: number, offset: number, pageSize: number, rows: number, args: SelectArgs, first: SheetSelectResult) => {
      const fetchRows: FetchRows = (at, limit) => invoke('invoke_select', { ...args, offset: at, limit });
      source.current = { args, start: pageStart(offset, pageSize) };
      pageWindow.current?.start(key, offset, pageSize, rows, fetchRows, first);
    },
    [],
  );

  const onVisibleRows = useCallback(
    (first: number, last: number) => {
      viewRows.current = [first, last];
      showViewRows();
      pageWindow.current?.inView(first, last);
    },
    [showViewRows],
  );

  // The cells of `ranges` (screen columns), row by row: rows held from the grid, the others fetched with the
  // shown columns in screen order. Null when cancelled or the page changed meanwhile.
  const readRanges = async (
    g: GridHandle,
    list: readonly GridRange[],
    onProgress: (done: number, total: number) => void,
    cancelled: () => boolean,
  ): Promise<string[][][] | null> => {
    const page = source.current;
    if (page === null) return null;
    const shifts = rowShifts(editsRef.current);
    const wanted = new Set<number>();
    for (const r of list) {
      for (let row = r.row1; row <= r.row2; row++) {
        if (g.isRowHeld(row)) continue;
        const at = arrivedRow(shifts, row);
        if (at !== null) wanted.add(at);
      }
    }
    const columns = shownOrigins();
    const fetchShown: FetchRows = (offset, limit) =>
      invoke('invoke_select', { ...page.args, columns, offset: page.start + offset, limit });
    const fetched = await fetchPageRows(fetchShown, [...wanted].sort((a, b) => a - b), onProgress, cancelled);
    if (fetched === null || grid.current !== g) return null;
    return list.map((r) =>
      Array.from({ length: r.row2 - r.row1 + 1 }, (_, i) => {
        const row = r.row1 + i;
        const cells = g.isRowHeld(row) ? g.getRow(row) : (fetched.get(arrivedRow(shifts, row) ?? -1) ?? []);
        return Array.from({ length: r.col2 - r.col1 + 1 }, (_, j) => cells[r.col1 + j] ?? '');
      }),
    );
  };

  /** The sums of a selection over rows not held, in selection order; null when the page changed. */
  const selectionSums = async (g: GridHandle, list: readonly GridRange[]): Promise<CellSums | null> => {
    const page = source.current;
    if (page === null) return null;
    // The core knows the sheet as committed: with edits pending, the rows are read here.
    if (pendingCount(editsRef.current) > 0 || editsRef.current.redo.length > 0) {
      const cells = await readRanges(g, list, () => {}, () => false);
      return cells === null ? null : cellSums(cells.flat(2));
    }
    const columns = shownOrigins();
    let sums: CellSums = { cells: 0, numbers: 0, sum: 0 };
    for (const r of list) {
      const part = await invoke('invoke_selection_stats', {
        ...page.args,
        columns: columns.slice(r.col1, r.col2 + 1),
        offset: page.start + r.row1,
        limit: Math.min(r.row2, g.countRows() - 1) - r.row1 + 1,
      });
      sums = addSums(sums, { cells: part.cells, numbers: part.numbers, sum: Number(part.sum) });
    }
    return grid.current === g ? sums : null;
  };

  // A copy over rows not held: they are fetched (with a notice and a cancel beyond one block of rows) and
  // the clipboard gets the cells the grid's own copy takes, as it writes them.
  const copyUnheld = async (list: GridRange[]) => {
    const g = grid.current;
    if (!g || list.length === 0) return;
    const copied = copiedRanges({ ranges: list, current: g.getLastSelected()?.range ?? null }, shownOrigins().length);
    let stop = false;
    const rowsAsked = copied.ranges.reduce((n, r) => n + r.row2 - r.row1 + 1, 0);
    const cancel = () => {
      stop = true;
      setCopying(null);
    };
    if (rowsAsked > BLOCK_ROWS) setCopying({ done: 0, total: rowsAsked, cancel });
    try {
      const cells = await readRanges(
        g,
        copied.ranges,
        (done, total) => !stop && rowsAsked > BLOCK_ROWS && setCopying({ done, total, cancel }),
        () => stop || !alive.current,
      );
      if (cells !== null && !stop) await writeClipboardText(copyText(copiedCells(cells, copied.sideBySide)));
    } finally {
      if (alive.current && !stop) setCopying(null);
    }
  };
  const latest = useRef({ copyUnheld, selectionSums });
  useLayoutEffect(() => {
    latest.current = { copyUnheld, selectionSums };
  });
  const onCopyUnheld = useCallback((list: GridRange[]) => void latest.current.copyUnheld(list), []);
  const sumsOf = useCallback((g: GridHandle, list: readonly GridRange[]) => latest.current.selectionSums(g, list), []);

  return { blocksLoading, copying, start, onVisibleRows, onCopyUnheld, selectionSums: sumsOf };
}

/** Whether some row the ranges cover is not held by the grid (its block has not arrived). */
export function coversUnheld(g: GridHandle, ranges: readonly GridRange[]): boolean {
  const rows = g.countRows();
  for (const r of ranges) {
    for (let row = Math.max(0, r.row1); row <= Math.min(r.row2, rows - 1); row++) {
      if (!g.isRowHeld(row)) return true;
    }
  }
  return false;
}

/** Ids of the rows that pending or undone edits name: their blocks stay. */
function editedIds(state: EditState): Set<number> {
  const ids = new Set<number>();
  for (const change of [...state.pending, ...state.redo]) for (const entry of change.sql) ids.add(entry.rowId);
  return ids;
}

// One sheet on screen: the toolbar, a grid holding exactly one page of the sheet as the core returned it, and
// the waiting overlay while a page is on its way.
//
// While the sheet still loads, the column list and the total are asked for once a second, so the total grows
// and new columns appear; emit-first (of any sheet) and the end of loading bring the rows. Every page load
// creates the grid afresh and restores the scroll position and the selection of the one before.

import '../style/sheet.css';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke, listen } from '../transport';
import LoadingOverlay from '../workspace/LoadingOverlay';
import type { FileEntry } from '../workspace/fileList';
import type { UpdateWorkspaceStatus } from '../workspace/workspaceStatus';
import { columnCache } from './columnCache';
import { moveShownColumns, refreshColumns, resizeShownColumn, shownColumns, type ColumnState } from './columnState';
import SheetGrid from './grid/SheetGrid';
import { rangeValues } from './grid/gridSelection';
import type { GridHandle, GridRange, ScrollOffsets } from './grid/gridTypes';
import { openQueryConsole } from './openQueryConsole';
import { selectArgs } from './pageQuery';
import { DEFAULT_PAGE_SIZE, lastOffset, nextOffset, previousOffset } from './paging';
import { rowHeaderText } from './rowHeader';
import SheetToolbar from './SheetToolbar';

/** While a sheet loads, its columns and total are asked for this often. */
export const COLUMN_REFRESH_INTERVAL_MS = 1000;
/** The first page is asked for this long after the column list arrived. */
export const FIRST_PAGE_DELAY_MS = 100;

export interface SheetViewProps {
  entry: FileEntry;
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  updateStatus: UpdateWorkspaceStatus;
}

/** One page as the core returned it; a new key creates a new grid. */
interface Page {
  key: number;
  data: string[][];
  ids: number[];
  ordinals: number[];
  /** scroll position of the grid that this page replaces */
  scroll: ScrollOffsets | null;
}

export default function SheetView({ entry, updateStatus }: SheetViewProps) {
  const table = entry.table;
  const [columns, setColumnList] = useState<ColumnState[]>(() => columnCache.get(table) ?? []);
  const [busy, setBusy] = useState(false);
  const [pageSize, setPageSize] = useState(DEFAULT_PAGE_SIZE);
  const [offset, setOffset] = useState(0);
  const [total, setTotal] = useState(100);
  const [page, setPage] = useState<Page>({ key: 0, data: [], ids: [], ordinals: [], scroll: null });
  const [refreshStamp, setRefreshStamp] = useState(() => Date.now());

  const grid = useRef<GridHandle>(null);
  const rememberedSelection = useRef<GridRange[]>([]);
  // What timers and answers must read: the latest values, not those of the render that started them.
  const latest = useRef({ columns, offset, pageSize, entry });
  latest.current.offset = offset;
  latest.current.pageSize = pageSize;
  latest.current.entry = entry;
  const alive = useRef(true);
  const timers = useRef(new Set<number>());

  const later = useCallback((fn: () => void, ms: number) => {
    const id = window.setTimeout(() => {
      timers.current.delete(id);
      if (alive.current) fn();
    }, ms);
    timers.current.add(id);
  }, []);

  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    return () => {
      alive.current = false;
      pending.forEach((id) => window.clearTimeout(id));
      pending.clear();
    };
  }, []);

  const setColumns = useCallback(
    (next: ColumnState[]) => {
      latest.current.columns = next;
      columnCache.set(table, next);
      setColumnList(next);
    },
    [table],
  );

  const loadPage = useCallback(async () => {
    const { columns: list, offset: from, pageSize: size } = latest.current;
    if (list.length === 0) return;
    setBusy(true);
    const scroll = grid.current?.getScrollOffsets() ?? { top: 0, left: 0 };
    try {
      const result = await invoke('invoke_select', selectArgs(table, list, from, size));
      if (!alive.current) return;
      setPage((old) => ({ key: old.key + 1, data: result.data, ids: result.ids, ordinals: result.ordinals, scroll }));
    } catch {
      // The previous grid stays.
    } finally {
      if (alive.current) setBusy(false);
    }
  }, [table]);

  // The column refresh; repeats every second while the sheet loads. A newer chain (the entry was replaced)
  // ends the older one.
  const refreshChain = useRef(0);
  const refreshColumnList = useCallback(
    (chain: number, then?: () => void) => {
      invoke('invoke_info', { table }).then(
        (info) => {
          if (!alive.current || chain !== refreshChain.current) return;
          setColumns(refreshColumns(latest.current.columns, info.columns));
          setTotal(info.total);
          if (latest.current.entry.status === 'loading') {
            later(() => chain === refreshChain.current && refreshColumnList(chain), COLUMN_REFRESH_INTERVAL_MS);
          }
          then?.();
        },
        () => {
          // Nothing changes and the repetition stops.
        },
      );
    },
    [table, setColumns, later],
  );

  // Shown, or the entry replaced by a new record (its loading finished or failed).
  const shownWithCache = useRef(columns.length > 0);
  useEffect(() => {
    const chain = ++refreshChain.current;
    refreshColumnList(chain, () => later(() => void loadPage(), FIRST_PAGE_DELAY_MS));
    if (shownWithCache.current) {
      shownWithCache.current = false;
      void loadPage();
    }
  }, [entry, refreshColumnList, loadPage, later]);

  // Paging, page size and the refresh stamp; the first run is the view being shown, handled above.
  const firstPagingRun = useRef(true);
  useEffect(() => {
    if (firstPagingRun.current) {
      firstPagingRun.current = false;
      return;
    }
    void loadPage();
  }, [offset, pageSize, refreshStamp, loadPage]);

  useEffect(() => listen('emit-first', () => void loadPage()), [loadPage]);

  // A new grid: the selection, the widths and the scroll position of the one before.
  useEffect(() => {
    const g = grid.current;
    if (!g || page.key === 0) return;
    g.selectRanges(rememberedSelection.current);
    if (page.scroll) g.setScrollOffsets(page.scroll);
  }, [page]);

  const shown = useMemo(() => shownColumns(columns), [columns]);
  const headers = useMemo(() => shown.map((c) => c.name), [shown]);
  useEffect(() => {
    shown.forEach((c, g) => grid.current?.setColumnWidth(g, c.width));
  }, [shown, page.key]);

  const rowHeader = useCallback((row: number) => rowHeaderText(page.ordinals, row), [page.ordinals]);

  const onSelectionEnd = useCallback(
    (ranges: GridRange[]) => {
      rememberedSelection.current = ranges;
      const g = grid.current;
      if (!g) return;
      const values = rangeValues(ranges, (row, col) => g.getRow(row)[col] ?? '');
      updateStatus((status) => ({ ...status, selected: values }));
    },
    [updateStatus],
  );

  const onColumnMoved = useCallback(
    (moved: number[], target: number) => setColumns(moveShownColumns(latest.current.columns, moved, target)),
    [setColumns],
  );
  const onColumnResized = useCallback(
    (col: number, width: number) => setColumns(resizeShownColumn(latest.current.columns, col, width)),
    [setColumns],
  );

  return (
    <div className="sheet-view">
      <SheetToolbar
        offset={offset}
        pageSize={pageSize}
        total={total}
        rowCount={page.data.length}
        hasPendingChanges={false}
        onFirst={() => setOffset(0)}
        onPrevious={() => setOffset(previousOffset(offset, pageSize))}
        onPageSize={(size) => {
          setPageSize(size);
          setOffset(0);
        }}
        onNext={() => setOffset(nextOffset(offset, pageSize, total))}
        onLast={() => setOffset(lastOffset(pageSize, total))}
        onRefresh={() => setRefreshStamp(Date.now())}
        onCommit={() => {}}
        onTableSettings={() => {}}
        onQueryConsole={() => void openQueryConsole().catch(() => {})}
        onExport={() => {}}
      />
      <div className="sheet-grid-container">
        <SheetGrid
          key={page.key}
          ref={grid}
          data={page.data}
          headers={headers}
          rowHeader={rowHeader}
          onSelectionEnd={onSelectionEnd}
          onColumnMoved={onColumnMoved}
          onColumnResized={onColumnResized}
        />
      </div>
      {busy && <LoadingOverlay />}
    </div>
  );
}

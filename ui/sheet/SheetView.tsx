// One sheet on screen: the toolbar, a grid holding exactly one page of the sheet as the core returned it, and
// the waiting overlay while a page is on its way.
//
// While the sheet still loads, the column list and the total are asked for once a second, so the total grows
// and new columns appear; emit-first (of any sheet) and the end of loading bring the rows. Every page load
// creates the grid afresh; a reload of the same page keeps the scroll position and the selection, another
// page starts at its first row. The view notes where the user is (page, page size, scroll, selection) in the
// view-state cache as it changes, so the sheet comes back the same when its tab is chosen again.
//
// A sheet without rows shows an empty state instead of a grid, with the reason when its load failed; a
// failed load whose earlier rows are shown says why above them. Alt+Left/Right/Home/End move between pages.
//
// The root element says whether a page load is still to come or on its way (data-page-loading), and which
// rows the grid holds (data-page-offset, data-page-rows, data-total; data-page-key grows with every page that
// arrives, a reload of the same page too): the overlay takes every click while a page is on its way, so
// whoever drives the view from outside waits for data-page-loading="false" first. data-headers says what the
// column headers show (name, sort, number of conditions) and data-matched how many rows pass the conditions
// and the search, data-row-numbers the row numbers of the page's first rows.
//
// Column headers carry a sort arrow and a filter button that opens the column's settings; the toolbar's
// "高度な機能を使用する" opens the table settings, and its search field (Ctrl+F) narrows the rows.

import '../style/sheet.css';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invoke, listen } from '../transport';
import LoadingOverlay from '../workspace/LoadingOverlay';
import type { FileEntry } from '../workspace/fileList';
import { keyBelongsElsewhere } from '../workspace/shortcuts';
import type { UpdateWorkspaceStatus } from '../workspace/workspaceStatus';
import { columnCache } from './columnCache';
import ColumnSettingsDialog from './ColumnSettingsDialog';
import { applyColumnSettings, headerMarks, type ColumnSettings } from './columnSettings';
import { moveShownColumns, refreshColumns, resizeShownColumn, shownColumns, type ColumnState } from './columnState';
import SheetGrid from './grid/SheetGrid';
import { rangeValues } from './grid/gridSelection';
import type { GridHandle, GridRange, GridRect, HeaderLook, ScrollOffsets } from './grid/gridTypes';
import { drawHeaderDecoration } from './headerDecoration';
import LargePageDialog from './LargePageDialog';
import { needsLargePageWarning } from './largePage';
import { openQueryConsole } from './openQueryConsole';
import { pageMove, type PageMove } from './pageKeys';
import { placeForArrivingPage, type PageKey } from './pagePlace';
import { isNarrowed, selectArgs } from './pageQuery';
import { canGoNext, canGoPrevious, DEFAULT_PAGE_SIZE, lastOffset, nextOffset, previousOffset } from './paging';
import { rowHeaderText } from './rowHeader';
import { SheetEmptyState, SheetLoadFailure } from './SheetEmptyState';
import SheetSearchField from './SheetSearchField';
import SheetToolbar from './SheetToolbar';
import TableSettingsDialog from './TableSettingsDialog';
import { renameFailureText, type TableSettings } from './tableSettings';
import { renameSheetState, viewStateCache } from './viewStateCache';

/** While a sheet loads, its columns and total are asked for this often. */
export const COLUMN_REFRESH_INTERVAL_MS = 1000;
/** The first page is asked for this long after the column list arrived. */
export const FIRST_PAGE_DELAY_MS = 100;

export interface SheetViewProps {
  entry: FileEntry;
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  updateStatus: UpdateWorkspaceStatus;
  /** the sheet's table was renamed in the core: the workspace follows the new name */
  onRenamed?(oldTable: string, newTable: string): void;
}

/** One page as the core returned it; a new key creates a new grid. */
interface Page {
  key: number;
  data: string[][];
  ids: number[];
  ordinals: number[];
  /** the offset it was asked for with */
  offset: number;
  /** where the new grid is scrolled to */
  scroll: ScrollOffsets | null;
}

export default function SheetView({ entry, updateStatus, onRenamed }: SheetViewProps) {
  const table = entry.table;
  const [columns, setColumnList] = useState<ColumnState[]>(() => columnCache.get(table) ?? []);
  // Page loads on their way to the core and back; the overlay is up while there is one.
  const [pageLoadsRunning, setPageLoadsRunning] = useState(0);
  // The entry whose first page (asked for once its column list has arrived) came or was given up on. Until it
  // is the entry on screen, that page load is still to come: a new entry is loading from its first render on.
  const [firstPageFor, setFirstPageFor] = useState<FileEntry | null>(null);
  // Where the user was when this sheet was last on screen, if it was.
  const [saved] = useState(() => viewStateCache.get(table));
  const [pageSize, setPageSize] = useState(saved?.pageSize ?? DEFAULT_PAGE_SIZE);
  const [offset, setOffset] = useState(saved?.offset ?? 0);
  const [total, setTotal] = useState(100);
  const [page, setPage] = useState<Page>({ key: 0, data: [], ids: [], ordinals: [], offset: 0, scroll: null });
  const [refreshStamp, setRefreshStamp] = useState(() => Date.now());
  // The sheet's total while the question before showing every row of it is open.
  const [largePageTotal, setLargePageTotal] = useState<number | null>(null);
  // The column whose settings dialog is open (its origin), whether the table settings are open, and what the
  // user must be told about the last table settings applied.
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const [tableSettingsOpen, setTableSettingsOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  // The search applied to the pages, and how many rows passed the conditions and the search last time.
  const [search, setSearch] = useState('');
  const [matched, setMatched] = useState<number | null>(null);
  const searchField = useRef<HTMLInputElement>(null);

  const grid = useRef<GridHandle>(null);
  const rememberedSelection = useRef<GridRange[]>([]);
  // The page the grid shows (null before the first), and the place left last time until a page arrives.
  const onScreen = useRef<PageKey | null>(null);
  const placeLeft = useRef(saved?.shown ?? null);
  // What timers and answers must read: the latest values, not those of the render that started them.
  const latest = useRef({ columns, offset, pageSize, entry, search });
  latest.current.search = search;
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

  const rememberPlace = useCallback(() => {
    const shown = onScreen.current;
    viewStateCache.set(table, {
      offset: latest.current.offset,
      pageSize: latest.current.pageSize,
      shown:
        shown === null
          ? placeLeft.current
          : {
              ...shown,
              scroll: grid.current?.getScrollOffsets() ?? { top: 0, left: 0 },
              selection: rememberedSelection.current,
            },
    });
  }, [table]);

  const loadPage = useCallback(async () => {
    const { columns: list, offset: from, pageSize: size, search: text } = latest.current;
    if (list.length === 0) return;
    setPageLoadsRunning((n) => n + 1);
    try {
      const result = await invoke('invoke_select', selectArgs(table, list, from, size, text));
      if (!alive.current) return;
      const narrowed = isNarrowed(list, text);
      setMatched(narrowed ? result.matched : null);
      // Conditions or a search left fewer matching rows than the offset: rather than an empty page, the last
      // page of the matching rows is asked for.
      if (narrowed && result.data.length === 0 && result.matched > 0 && from > 0 && latest.current.offset === from) {
        setOffset(lastOffset(size, result.matched));
        return;
      }
      const arriving = { offset: from, pageSize: size };
      const current = {
        scroll: grid.current?.getScrollOffsets() ?? { top: 0, left: 0 },
        selection: rememberedSelection.current,
      };
      const place = placeForArrivingPage(arriving, onScreen.current, current, placeLeft.current);
      placeLeft.current = null;
      onScreen.current = arriving;
      if (current.selection.length > 0 && place.selection.length === 0) {
        updateStatus((status) => ({ ...status, selected: [] }));
      }
      rememberedSelection.current = place.selection;
      setPage((old) => ({
        key: old.key + 1,
        data: result.data,
        ids: result.ids,
        ordinals: result.ordinals,
        offset: from,
        scroll: place.scroll,
      }));
    } catch {
      // The previous grid stays.
    } finally {
      if (alive.current) setPageLoadsRunning((n) => n - 1);
    }
  }, [table, updateStatus]);

  // The column refresh; repeats every second while the sheet loads. A newer chain (the entry was replaced)
  // ends the older one. Resolves with whether the answer was taken (false: it failed, or came too late).
  const refreshChain = useRef(0);
  const refreshColumnList = useCallback(
    (chain: number): Promise<boolean> =>
      invoke('invoke_info', { table }).then(
        (info) => {
          if (!alive.current || chain !== refreshChain.current) return false;
          setColumns(refreshColumns(latest.current.columns, info.columns));
          setTotal(info.total);
          if (latest.current.entry.status === 'loading') {
            later(() => chain === refreshChain.current && void refreshColumnList(chain), COLUMN_REFRESH_INTERVAL_MS);
          }
          return true;
        },
        // Nothing changes and the repetition stops.
        () => false,
      ),
    [table, setColumns, later],
  );

  // Shown, or the entry replaced by a new record (its loading finished or failed).
  const shownWithCache = useRef(columns.length > 0);
  useEffect(() => {
    const chain = ++refreshChain.current;
    // A newer chain reports for its own entry.
    const firstPageDone = () => {
      if (alive.current && chain === refreshChain.current) setFirstPageFor(entry);
    };
    void refreshColumnList(chain).then((taken) => {
      if (taken) later(() => void loadPage().finally(firstPageDone), FIRST_PAGE_DELAY_MS);
      else firstPageDone();
    });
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

  // A new grid: its selection and scroll position (the place worked out when its page arrived).
  useEffect(() => {
    const g = grid.current;
    if (page.key === 0) return;
    if (g) {
      g.selectRanges(rememberedSelection.current);
      if (page.scroll) g.setScrollOffsets(page.scroll);
    }
    rememberPlace();
  }, [page, rememberPlace]);

  useEffect(rememberPlace, [offset, pageSize, rememberPlace]);

  const shown = useMemo(() => shownColumns(columns), [columns]);
  const headers = useMemo(() => shown.map((c) => c.name), [shown]);
  const shownRef = useRef(shown);
  shownRef.current = shown;

  // The header of grid column g: its entry's name and marks, drawn over the grid's own title.
  const onHeaderDrawn = useCallback((g: number, ctx: CanvasRenderingContext2D, rect: GridRect, look: HeaderLook) => {
    const column = shownRef.current[g];
    drawHeaderDecoration(ctx, rect, look, column?.name ?? '', headerMarks(column));
  }, []);
  const onHeaderMenuClick = useCallback((g: number) => {
    const column = shownRef.current[g];
    if (column) setSettingsFor(column.origin);
  }, []);

  // The chosen column gets the dialog's sort and conditions, every other column loses its sort; the page is
  // loaded again where it was.
  const applySettings = (origin: string, settings: ColumnSettings) => {
    setSettingsFor(null);
    setColumns(applyColumnSettings(latest.current.columns, origin, settings));
    requestAnimationFrame(() => alive.current && setRefreshStamp(Date.now()));
  };

  // The table settings: the column list is taken as returned; a new table name is asked of the core, and only
  // once it took it does the sheet carry it (its column settings and place move with it). A refused name
  // leaves the sheet on its real name and says why.
  const applyTableSettings = ({ table: newTable, columns: list }: TableSettings) => {
    setTableSettingsOpen(false);
    setNotice(null);
    setColumns(list);
    if (newTable === table) {
      setRefreshStamp(Date.now());
      return;
    }
    invoke('invoke_table_name_change', { old: table, new: newTable }).then(
      () => {
        renameSheetState(table, newTable);
        onRenamed?.(table, newTable);
      },
      (error: unknown) => {
        if (!alive.current) return;
        setNotice(renameFailureText(String(error)));
        setRefreshStamp(Date.now());
      },
    );
  };

  const gridFirstRow = () => {
    const g = grid.current;
    if (!g || g.countRows() === 0) return null;
    return { origins: shownRef.current.map((c) => c.origin), values: g.getRow(0) };
  };

  const changeSearch = (text: string) => {
    setSearch(text);
    latest.current.search = text;
    // A new search starts at the first page.
    if (latest.current.offset !== 0) setOffset(0);
    else setRefreshStamp(Date.now());
  };
  useEffect(() => {
    shown.forEach((c, g) => grid.current?.setColumnWidth(g, c.width));
  }, [shown, page.key]);

  const rowHeader = useCallback((row: number) => rowHeaderText(page.ordinals, row), [page.ordinals]);

  const onSelectionEnd = useCallback(
    (ranges: GridRange[]) => {
      rememberedSelection.current = ranges;
      rememberPlace();
      const g = grid.current;
      if (!g) return;
      const values = rangeValues(ranges, (row, col) => g.getRow(row)[col] ?? '');
      updateStatus((status) => ({ ...status, selected: values }));
    },
    [updateStatus, rememberPlace],
  );

  const onColumnMoved = useCallback(
    (moved: number[], target: number) => setColumns(moveShownColumns(latest.current.columns, moved, target)),
    [setColumns],
  );
  const onColumnResized = useCallback(
    (col: number, width: number) => setColumns(resizeShownColumn(latest.current.columns, col, width)),
    [setColumns],
  );

  const pageLoading = pageLoadsRunning > 0 || firstPageFor !== entry;
  // Paging runs over the rows that pass the conditions and the search.
  const pagingTotal = matched ?? total;

  const choosePageSize = (size: number) => {
    if (needsLargePageWarning(size, total)) {
      setLargePageTotal(total);
      return;
    }
    setPageSize(size);
    setOffset(0);
  };

  const moves: Record<PageMove, () => void> = {
    first: () => setOffset(0),
    previous: () => canGoPrevious(offset, pageSize) && setOffset(previousOffset(offset, pageSize)),
    next: () => canGoNext(offset, pageSize, pagingTotal) && setOffset(nextOffset(offset, pageSize, pagingTotal)),
    last: () => setOffset(lastOffset(pageSize, pagingTotal)),
  };
  const keyMoves = useRef({ moves, busy: pageLoadsRunning > 0 });
  keyMoves.current = { moves, busy: pageLoadsRunning > 0 };

  // Page keys, in the capture phase so that the grid does not also take Alt+Left as a cursor move; Ctrl+F
  // goes to the search field (the web view's own find stays off).
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey && !event.altKey && !event.shiftKey && event.code === 'KeyF') {
        if (document.querySelector('.modal.show')) return;
        event.preventDefault();
        event.stopPropagation();
        searchField.current?.focus();
        searchField.current?.select();
        return;
      }
      const move = pageMove(event);
      if (move === null || keyBelongsElsewhere(event.target)) return;
      event.preventDefault();
      event.stopPropagation();
      // Like a click, a key does nothing while a page is on its way.
      if (!keyMoves.current.busy) keyMoves.current.moves[move]();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);

  const failure = entry.status === 'error' ? (entry.message ?? '') : undefined;
  // No rows to show once loading is over: an empty file, or a load that failed before its first row.
  const noRows =
    !pageLoading &&
    entry.status !== 'loading' &&
    page.data.length === 0 &&
    (total === 0 || columns.length === 0 || failure !== undefined);

  return (
    <div
      className="sheet-view"
      data-page-loading={pageLoading}
      data-page-offset={page.offset}
      data-page-rows={page.data.length}
      data-page-key={page.key}
      data-total={total}
      data-matched={matched ?? total}
      data-search={search}
      data-headers={JSON.stringify(shown.map((c) => ({ name: c.name, ...headerMarks(c) })))}
      data-row-numbers={page.ordinals.slice(0, 10).join(',')}
    >
      <SheetToolbar
        offset={offset}
        pageSize={pageSize}
        total={pagingTotal}
        rowCount={page.data.length}
        hasPendingChanges={false}
        onFirst={moves.first}
        onPrevious={moves.previous}
        onPageSize={choosePageSize}
        onNext={moves.next}
        onLast={moves.last}
        onRefresh={() => setRefreshStamp(Date.now())}
        onCommit={() => {}}
        onTableSettings={() => setTableSettingsOpen(true)}
        onQueryConsole={() => void openQueryConsole().catch(() => {})}
        onExport={() => {}}
        search={<SheetSearchField ref={searchField} search={search} onSearch={changeSearch} matched={matched} />}
      />
      {notice !== null && (
        <div className="sheet-notice alert alert-warning d-flex align-items-center" role="alert" data-testid="sheet-notice">
          <i className="bi bi-exclamation-triangle-fill me-2" aria-hidden="true" />
          {notice}
          <button type="button" className="btn-close ms-auto" aria-label="閉じる" onClick={() => setNotice(null)} />
        </div>
      )}
      {failure !== undefined && !noRows && <SheetLoadFailure failure={failure} />}
      <div className="sheet-grid-container">
        {noRows ? (
          <SheetEmptyState failure={failure} />
        ) : (
          <SheetGrid
            key={page.key}
            ref={grid}
            data={page.data}
            headers={headers}
            rowHeader={rowHeader}
            onSelectionEnd={onSelectionEnd}
            onColumnMoved={onColumnMoved}
            onColumnResized={onColumnResized}
            onScrolled={rememberPlace}
            onHeaderDrawn={onHeaderDrawn}
            onHeaderMenuClick={onHeaderMenuClick}
            headerMenuTooltip="並べ替え・フィルタ"
          />
        )}
      </div>
      <LargePageDialog
        total={largePageTotal}
        onBack={() => setLargePageTotal(null)}
        onShowAll={() => {
          setLargePageTotal(null);
          setPageSize(0);
          setOffset(0);
        }}
      />
      {settingsFor !== null && shown.some((c) => c.origin === settingsFor) && (
        <ColumnSettingsDialog
          key={settingsFor}
          column={shown.find((c) => c.origin === settingsFor)!}
          onApply={(settings) => applySettings(settingsFor, settings)}
          onCancel={() => setSettingsFor(null)}
        />
      )}
      {tableSettingsOpen && (
        <TableSettingsDialog
          table={table}
          canRename={entry.status !== 'loading'}
          columns={columns}
          firstRow={gridFirstRow}
          onApply={applyTableSettings}
          onCancel={() => setTableSettingsOpen(false)}
        />
      )}
      {pageLoadsRunning > 0 && <LoadingOverlay />}
    </div>
  );
}

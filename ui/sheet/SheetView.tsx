// One sheet on screen: the toolbar, a grid showing one page of the sheet as the core returns it, and the
// waiting overlay while a page is on its way.
//
// A page of any size (every row of a sheet of millions included) is a window onto the sheet (page/): its first
// block comes with the page and tells its row count, the grid draws the rows not fetched yet as placeholders,
// and the blocks in view are fetched as the user scrolls or jumps (page/pageWindow.ts). A copy that covers rows
// not fetched fetches them first, with a notice and a cancel when there are many; the statistics of a
// selection over such rows are worked out by the core (invoke_selection_stats) by the status bar's rule.
//
// While the sheet still loads, the column list and the total are asked for once a second, so the total grows
// and new columns appear; emit-first (of any sheet) and the end of loading bring the rows. Every page load
// creates the grid afresh; a reload of the same page keeps the scroll position and the selection, another
// page starts at its first row. The view notes where the user is (page, page size, scroll, selection) in the
// view-state cache as it changes, so the sheet comes back the same when its tab is chosen again.
//
// Edits of the page (typing, paste, fill, cut, inserting and removing rows) are held as pending changes until
// the commit button writes them all at once; a failed commit says why and keeps them. After a commit the page
// is loaded again; until it has come the grid takes no edits (rows added in the view have their real ids only
// in the sheet), and when that load fails the view says so and waits for the user's reload. A reload nobody asked
// for (the first batch of any sheet, the first page of a loading sheet) waits while edits are pending, and
// the column list of a loading sheet stays as it is meanwhile; a page move, page size or reload the user
// asks for asks first whether to throw them away.
//
// A sheet without rows shows an empty state instead of a grid, with the reason when its load failed; a
// failed load whose earlier rows are shown says why above them. Alt+Left/Right/Home/End move between pages.
//
// The root element says whether a page load is still to come or on its way (data-page-loading), and which
// rows the grid holds (data-page-offset, data-page-rows, data-total; data-page-key grows with every page that
// arrives, a reload of the same page too), how many changes are pending or undone (data-pending-count,
// data-redo-count), whether a commit is on its way (data-committing) and whether the page waits to be loaded
// again after a commit before it takes edits (data-page-outdated): the overlay takes every click while
// a page or a commit is on its way, so whoever drives the view from outside waits for data-page-loading and
// data-committing to be "false" first. data-headers says what the column headers show (name, sort, number of
// conditions) and data-matched how many rows pass the conditions and the search (the total while
// data-counting is "true": the count comes after the page, useMatchedCount.ts), data-row-numbers the row
// numbers of the page's first rows.
//
// Column headers carry a sort arrow and a filter button that opens the column's settings; the toolbar's
// "高度な機能を使用する" opens the table settings, and its search field (Ctrl+F) narrows the rows. A sheet whose
// first row looks like column names is offered, above the grid, to make it the header row (headerRow.ts); the
// status bar's statistics always describe what is selected in this grid, and go when the view goes.

import '../style/sheet.css';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Alert, Button } from 'react-bootstrap';
import { invoke, listen, shell, type SheetInfoResult } from '../transport';
import LoadingOverlay from '../workspace/LoadingOverlay';
import type { FileEntry } from '../workspace/fileList';
import { keyBelongsElsewhere } from '../workspace/shortcuts';
import type { UpdateWorkspaceStatus } from '../workspace/workspaceStatus';
import { columnCache } from './columnCache';
import ColumnSettingsDialog from './ColumnSettingsDialog';
import { applyColumnSettings, headerMarks, type ColumnSettings } from './columnSettings';
import { moveShownColumns, refreshColumns, resizeShownColumn, shownColumns, type ColumnState } from './columnState';
import ExportDialog from './ExportDialog';
import { exportArgs, type ExportResult } from './exportChoices';
import SheetGrid from '../grid/SheetGrid';
import { rangeValues, rowsOfRanges } from '../grid/gridSelection';
import { ROW_HEIGHT } from '../grid/gridTheme';
import { pastedCells } from '../grid/pastedBlock';
import type {
  CellChange,
  ChangeSource,
  ContextMenuEntry,
  GridHandle,
  GridRange,
  GridRect,
  HeaderLook,
  ScrollOffsets,
} from '../grid/gridTypes';
import { drawHeaderDecoration } from './headerDecoration';
import {
  firstSheetRow,
  headerRowStatements,
  headerTexts,
  letterNames,
  namedByHeader,
  type RowTexts,
} from './headerRow';
import DiscardEditsDialog from './editing/DiscardEditsDialog';
import {
  applyCellChanges,
  applyRowInsertion,
  applyRowRemoval,
  commitStatements,
  committedEditState,
  pageEditState,
  pendingCount,
  redoEdit,
  rowShifts,
  undoEdit,
  type EditContext,
  type EditState,
} from './editing/pendingEdits';
import { openQueryConsole } from './openQueryConsole';
import { pageMove, type PageMove } from './pageKeys';
import { placeForArrivingPage, type PageKey } from './pagePlace';
import { isNarrowed, selectArgs } from './pageQuery';
import { canGoNext, canGoPrevious, DEFAULT_PAGE_SIZE, lastOffset, nextOffset, previousOffset } from './paging';
import { rowNumberText } from './rowHeader';
import CopyProgress from './page/CopyProgress';
import { blockWindow, pageRowCount } from './page/pageBlocks';
import { PageRows } from './page/pageRows';
import { coversUnheld, usePageWindow } from './page/usePageWindow';
import { runExport } from './runExport';
import { SheetEmptyState, SheetLoadFailure } from './SheetEmptyState';
import SheetSearchField from './SheetSearchField';
import SheetToolbar from './SheetToolbar';
import TableSettingsDialog from './TableSettingsDialog';
import { headerFailureText, renameFailureText, type TableSettings } from './tableSettings';
import { renameSheetState, viewStateCache } from './viewStateCache';
import { useMatchedCount } from './useMatchedCount';

/** While a sheet loads, its columns and total are asked for this often. */
export const COLUMN_REFRESH_INTERVAL_MS = 1000;
/** The first page is asked for this long after the column list arrived. */
export const FIRST_PAGE_DELAY_MS = 100;

/** The grid's right-click menu. */
const EDIT_MENU: ContextMenuEntry[] = [
  { key: 'cut', label: '切り取り' },
  { key: 'copy', label: 'コピー' },
  { key: 'paste', label: '貼り付け' },
  'separator',
  { key: 'insert_row_above', label: '行を上に挿入' },
  { key: 'insert_row_below', label: '行を下に挿入' },
  'separator',
  { key: 'remove_row', label: '行を削除' },
  'separator',
  { key: 'undo', label: '元に戻す' },
  { key: 'redo', label: 'やり直し' },
];

export interface SheetViewProps {
  entry: FileEntry;
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  updateStatus: UpdateWorkspaceStatus;
  /** told how many changes are pending whenever that changes */
  onPendingCount?: (count: number) => void;
  /** the sheet's table was renamed in the core: the workspace follows the new name */
  onRenamed?(oldTable: string, newTable: string): void;
}

/** One page as the core returns it; a new key creates a new grid. */
interface Page {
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

export default function SheetView({ entry, updateStatus, onPendingCount, onRenamed }: SheetViewProps) {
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
  const [page, setPage] = useState<Page>(() => ({ key: 0, data: PageRows.empty(0), rows: 0, offset: 0, scroll: null }));
  const pageKey = useRef(0);
  // The unsaved edits of the page; `editsRef` is the latest, for callbacks and answers.
  const [edits, setEditState] = useState<EditState>(() => pageEditState([], [], -1));
  const editsRef = useRef(edits);
  const updateEdits = useCallback((change: (state: EditState) => EditState) => {
    const next = change(editsRef.current);
    if (next === editsRef.current) return;
    editsRef.current = next;
    setEditState(next);
  }, []);
  const grid = useRef<GridHandle>(null);
  const root = useRef<HTMLDivElement>(null);
  const shownOrigins = useCallback(() => shownColumns(latest.current.columns).map((c) => c.origin), []);
  const pageWindow = usePageWindow({ grid, root, editsRef, shownOrigins });
  const [committing, setCommitting] = useState(false);
  const [commitError, setCommitError] = useState<string | null>(null);
  // Why the page could not be loaded again after a commit went through.
  const [reloadFailure, setReloadFailure] = useState<string | null>(null);
  // The action waiting for the answer to "throw the edits away?", with the number of pending changes.
  const [discardQuestion, setDiscardQuestion] = useState<{ count: number; proceed: () => void } | null>(null);
  const [refreshStamp, setRefreshStamp] = useState(() => Date.now());
  const [exportOpen, setExportOpen] = useState(false);
  // The column whose settings dialog is open (its origin), whether the table settings are open, and what the
  // user must be told about the last table settings applied.
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const [tableSettingsOpen, setTableSettingsOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  // The search applied to the pages, and how many rows passed the conditions and the search last time.
  const [search, setSearch] = useState('');
  const count = useMatchedCount();
  const matched = count.matched;
  const searchField = useRef<HTMLInputElement>(null);
  // What the core said about the column names: the sheet's cell columns in table order, its header row's
  // texts (null without one), and whether its first row looks like names; and whether the user declined the
  // offer to make it the header row.
  const [cellOrigins, setCellOrigins] = useState<string[]>([]);
  const [sheetHeader, setSheetHeader] = useState<RowTexts | null>(null);
  const [headerLikely, setHeaderLikely] = useState(false);
  const [headerOfferDeclined, setHeaderOfferDeclined] = useState(saved?.headerOfferDeclined ?? false);
  const headerOfferDeclinedRef = useRef(headerOfferDeclined);
  headerOfferDeclinedRef.current = headerOfferDeclined;
  // Heights the user gave rows, by row id: they follow the row through sorts, filters and pages.
  const [rowHeights, setRowHeights] = useState<ReadonlyMap<number, number>>(() => saved?.rowHeights ?? new Map());
  const rowHeightsRef = useRef(rowHeights);
  rowHeightsRef.current = rowHeights;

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
      headerOfferDeclined: headerOfferDeclinedRef.current,
      rowHeights: rowHeightsRef.current,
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

  // The status bar's statistics describe the cells selected now in the grid on screen: worked out again
  // whenever the selection ends, a page arrives under it, or an edit, undo or redo changes its cells; emptied
  // when the view goes (its sheet closed or left).
  // A selection over rows not fetched (a whole column of a large page) is summed by the core over the same
  // rows, or, while edits are pending, from its rows fetched here; until the answer the bar shows nothing.
  const statsAsked = useRef(0);
  const publishSelection = useCallback(
    (ranges?: readonly GridRange[]) => {
      const g = grid.current;
      const list = ranges ?? g?.getSelectedRanges() ?? [];
      const asked = ++statsAsked.current;
      if (g && list.length > 0 && coversUnheld(g, list)) {
        updateStatus((status) => ({ ...status, selected: [], sums: undefined }));
        void pageWindow.selectionSums(g, list).then(
          (sums) => {
            if (sums !== null && alive.current && asked === statsAsked.current) {
              updateStatus((status) => ({ ...status, selected: [], sums }));
            }
          },
          () => {},
        );
        return;
      }
      const values = g && list.length > 0 ? rangeValues([...list], (row, col) => g.getRow(row)[col] ?? '') : [];
      updateStatus((status) =>
        status.selected.length === 0 && values.length === 0 && status.sums === undefined
          ? status
          : { ...status, selected: values, sums: undefined },
      );
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [updateStatus],
  );

  useEffect(() => () => updateStatus((status) => ({ ...status, selected: [] })), [updateStatus]);

  // `unrequested`: a reload nobody asked for, which neither starts nor lands while edits are pending.
  const loadPage = useCallback(async (unrequested = false) => {
    const { columns: list, offset: from, pageSize: size, search: text } = latest.current;
    const editing = () => unrequested && pendingCount(editsRef.current) > 0;
    if (list.length === 0 || editing()) return;
    setPageLoadsRunning((n) => n + 1);
    try {
      // The first block of the page; the matching rows may be counted after it (emit-count).
      const first = blockWindow(from, size, 0, null);
      const args = { ...selectArgs(table, list, first.offset, first.limit, text), countLater: true };
      count.pageRequested();
      const narrowed = isNarrowed(list, text);
      let result = await invoke('invoke_select', args);
      if (!alive.current || editing()) return;
      // An empty page past the offset tells nothing of the count, and without it the view cannot fall back to
      // the last page of the matching rows: this once, the count comes with the page.
      if (narrowed && result.data.length === 0 && result.matched === null && from > 0) {
        result = await invoke('invoke_select', { ...args, countLater: false });
        if (!alive.current || editing()) return;
      }
      count.pageAnswered(narrowed ? args : null, result.matched);
      // Every page brings the sheet's own count: after a commit or a reload the total, the range and the
      // last page are the sheet's as it is now.
      setTotal(result.total);
      // Conditions or a search left fewer matching rows than the offset: rather than an empty page, the last
      // page of the matching rows is asked for.
      if (
        narrowed &&
        result.data.length === 0 &&
        result.matched !== null &&
        result.matched > 0 &&
        from > 0 &&
        size > 0 &&
        latest.current.offset === from
      ) {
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
      rememberedSelection.current = place.selection;
      // Without the count yet: a first block that came back short is the whole page; a full one gives the
      // page's largest length until the count arrives (see the effect on count.matched below).
      const known = result.matched === undefined ? result.total : result.matched;
      const rows =
        known !== null
          ? Math.max(pageRowCount(from, size, known), result.data.length)
          : result.data.length < first.limit
            ? result.data.length
            : pageRowCount(from, size, result.total);
      provisional.current = known === null && result.data.length >= first.limit;
      const data = PageRows.empty<string[]>(rows);
      result.data.forEach((cells, i) => data.set(i, cells));
      const key = ++pageKey.current;
      pageWindow.start(key, from, size, rows, args, result);
      setPage({ key, data, rows, offset: from, scroll: place.scroll });
      updateEdits((old) => pageEditState(result.ids, result.ordinals, old.nextTempId, rows));
      setCommitError(null);
      setReloadFailure(null);
    } catch (err) {
      // The previous grid stays; after a commit it takes no edits until a page comes.
      if (alive.current && editsRef.current.outdated) setReloadFailure(String(err));
    } finally {
      if (alive.current) setPageLoadsRunning((n) => n - 1);
    }
  }, [table, updateEdits, count.pageRequested, count.pageAnswered]);

  // A page whose matching rows were counted after it: once the count is in, the page has its real length.
  const provisional = useRef(false);
  useEffect(() => {
    if (!provisional.current || count.matched === null) return;
    provisional.current = false;
    const { offset: from, pageSize: size } = latest.current;
    const rows = pageRowCount(from, size, count.matched);
    if (rows >= page.rows || rowShifts(editsRef.current).length > 0) return;
    page.data.resize(rows);
    editsRef.current.rows.resize(rows);
    setPage((old) => ({ ...old, rows }));
    grid.current?.render();
  }, [count.matched, page]);

  // The column refresh; repeats every second while the sheet loads. A newer chain (the entry was replaced)
  // ends the older one. Resolves with whether the answer was taken (false: it failed, or came too late).
  const applyInfo = useCallback(
    (info: SheetInfoResult) => {
      const header = headerTexts(info.columns, info.header);
      // Pending edits name their columns by screen position: the list waits until they are gone.
      if (pendingCount(editsRef.current) === 0) setColumns(refreshColumns(latest.current.columns, info.columns, header));
      setTotal(info.total);
      setCellOrigins(info.columns);
      setSheetHeader(header);
      setHeaderLikely(info.headerLikely === true);
    },
    [setColumns],
  );
  const refreshChain = useRef(0);
  const refreshColumnList = useCallback(
    (chain: number): Promise<boolean> =>
      invoke('invoke_info', { table }).then(
        (info) => {
          if (!alive.current || chain !== refreshChain.current) return false;
          applyInfo(info);
          if (latest.current.entry.status === 'loading') {
            later(() => chain === refreshChain.current && void refreshColumnList(chain), COLUMN_REFRESH_INTERVAL_MS);
          }
          return true;
        },
        // Nothing changes and the repetition stops.
        () => false,
      ),
    [table, applyInfo, later],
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
      if (taken) later(() => void loadPage(true).finally(firstPageDone), FIRST_PAGE_DELAY_MS);
      else firstPageDone();
    });
    if (shownWithCache.current) {
      shownWithCache.current = false;
      void loadPage(true);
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

  useEffect(() => listen('emit-first', () => void loadPage(true)), [loadPage]);

  // A new grid: its selection and scroll position (the place worked out when its page arrived).
  useEffect(() => {
    const g = grid.current;
    if (page.key === 0) return;
    if (g) {
      if (!g.selectRanges(rememberedSelection.current)) rememberedSelection.current = [];
      if (page.scroll) g.setScrollOffsets(page.scroll);
    }
    // The selection stands over the new page's cells (other rows after a filter, a search or a commit).
    publishSelection(rememberedSelection.current);
    rememberPlace();
  }, [page, rememberPlace, publishSelection]);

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
  const applyTableSettings = async ({ table: newTable, columns: list, header }: TableSettings) => {
    setTableSettingsOpen(false);
    setNotice(null);
    setColumns(list);
    if (header.kind !== 'keep') {
      const failure = await changeHeaderRow(header.kind === 'set' ? header.rowId : null);
      if (!alive.current) return;
      if (failure !== null) setNotice(headerFailureText(failure));
    }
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

  // The header row set (the row `rowId`) or taken back (null); the view then learns the sheet's new count and
  // header texts. Resolves with why it failed, or null.
  const changeHeaderRow = async (rowId: number | null): Promise<string | null> => {
    setPageLoadsRunning((n) => n + 1);
    try {
      await invoke('invoke_update', { table, list: headerRowStatements(table, rowId) });
      const info = await invoke('invoke_info', { table });
      if (alive.current) applyInfo(info);
      return null;
    } catch (err) {
      return String(err);
    } finally {
      if (alive.current) setPageLoadsRunning((n) => n - 1);
    }
  };

  // The offer shown when the first row looks like names: taken, the first row becomes the header row and the
  // columns are named after it; declined, it is not shown again for this sheet.
  const offerHeader = headerLikely && sheetHeader === null && !headerOfferDeclined && columns.length > 0;
  const acceptHeaderOffer = async () => {
    const row = await firstSheetRow(table, cellOrigins).catch(() => null);
    if (row === null || !alive.current) return;
    setNotice(null);
    setColumns(namedByHeader(latest.current.columns, row.texts));
    const failure = await changeHeaderRow(row.id);
    if (!alive.current) return;
    if (failure !== null) setNotice(headerFailureText(failure));
    setRefreshStamp(Date.now());
  };
  const declineHeaderOffer = () => {
    headerOfferDeclinedRef.current = true;
    setHeaderOfferDeclined(true);
    rememberPlace();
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

  const gridRowHeights = useMemo(() => {
    const heights = new Map<number, number>();
    if (rowHeights.size > 0) {
      for (const [row, r] of edits.rows.entries()) {
        const height = rowHeights.get(r.id);
        if (height !== undefined) heights.set(row, height);
      }
    }
    return heights;
  }, [edits.rows, rowHeights]);
  const onRowResized = useCallback(
    (row: number, height: number) => {
      const id = editsRef.current.rows.get(row)?.id;
      if (id === undefined) return;
      const next = new Map(rowHeightsRef.current);
      if (height === ROW_HEIGHT) next.delete(id);
      else next.set(id, height);
      rowHeightsRef.current = next;
      setRowHeights(next);
      rememberPlace();
    },
    [rememberPlace],
  );
  // A row of the page whose block has not arrived has no number yet; a row added in the view reads "[new]".
  const rowHeader = useCallback(
    (row: number) => {
      const held = edits.rows;
      return row < held.length && !held.has(row) ? '' : rowNumberText(held.get(row)?.position);
    },
    [edits],
  );

  // ---- Editing: every grid action that can be undone becomes one pending change.
  const editContext = useCallback(
    (): EditContext => ({ table, shownOrigins: shownColumns(latest.current.columns).map((c) => c.origin) }),
    [table],
  );
  const onAfterChange = useCallback(
    (changes: CellChange[], _source: ChangeSource) => {
      updateEdits((s) => applyCellChanges(s, changes, editContext()));
      publishSelection();
    },
    [updateEdits, editContext, publishSelection],
  );
  const onAfterUndo = useCallback(() => {
    updateEdits(undoEdit);
    publishSelection();
  }, [updateEdits, publishSelection]);
  const onAfterRedo = useCallback(() => {
    updateEdits(redoEdit);
    publishSelection();
  }, [updateEdits, publishSelection]);
  const onMenuItem = useCallback(
    (key: string, ranges: GridRange[]) => {
      const g = grid.current;
      const first = ranges[0];
      if (!g) return;
      if ((key === 'insert_row_above' || key === 'insert_row_below') && first) {
        const count = first.row2 - first.row1 + 1;
        const at = Math.min(key === 'insert_row_above' ? first.row1 : first.row2 + 1, editsRef.current.rows.length);
        g.insertRows(at, count);
        updateEdits((s) => applyRowInsertion(s, at, count, editContext()));
        publishSelection();
      } else if (key === 'remove_row_unheld') {
        setNotice('まだ読み込まれていない行を含むため、削除しませんでした。行を表示してから削除してください。');
      } else if (key === 'remove_row') {
        // The grid has taken the same rows out already.
        const rows = rowsOfRanges(ranges, editsRef.current.rows.length);
        updateEdits((s) => applyRowRemoval(s, rows, editContext(), Date.now() / 1000));
        publishSelection([]);
      } else if (key === 'paste') {
        const start = g.getLastSelected()?.anchor;
        if (!start) return;
        void shell.readClipboard().then(
          (text) => {
            const cells = pastedCells(text, start);
            if (cells.length > 0 && grid.current === g) g.setCells(cells, 'paste');
          },
          // No text on the clipboard: nothing to paste.
          () => {},
        );
      }
    },
    [updateEdits, editContext, publishSelection],
  );
  const contextMenu = useMemo(() => ({ items: EDIT_MENU, onSelect: onMenuItem }), [onMenuItem]);

  const pending = pendingCount(edits);
  useEffect(() => onPendingCount?.(pending), [pending, onPendingCount]);
  const commit = async () => {
    const list = commitStatements(editsRef.current, table);
    if (list.length === 0 || committing) return;
    setCommitting(true);
    try {
      await invoke('invoke_update', { table, list });
      if (!alive.current) return;
      // The rows stay until the page comes again, taking no edits meanwhile; nothing is pending any more.
      updateEdits(committedEditState);
      setCommitError(null);
      void loadPage();
    } catch (err) {
      // Nothing was applied: the edits stay pending, to be fixed or sent again.
      if (alive.current) setCommitError(String(err));
    } finally {
      if (alive.current) setCommitting(false);
    }
  };

  /** Runs `proceed` at once, or after the user agreed to throw the pending edits away. */
  const askFirst = (proceed: () => void) => {
    const count = pendingCount(editsRef.current);
    if (count === 0) proceed();
    else setDiscardQuestion({ count, proceed });
  };

  const onSelectionEnd = useCallback(
    (ranges: GridRange[]) => {
      rememberedSelection.current = ranges;
      rememberPlace();
      publishSelection(ranges);
    },
    [rememberPlace, publishSelection],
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
    if (size === pageSize) return;
    askFirst(() => {
      setPageSize(size);
      setOffset(0);
    });
  };

  const moveTo = (to: number) => to !== offset && askFirst(() => setOffset(to));
  const moves: Record<PageMove, () => void> = {
    first: () => moveTo(0),
    previous: () => canGoPrevious(offset, pageSize) && moveTo(previousOffset(offset, pageSize)),
    next: () => canGoNext(offset, pageSize, pagingTotal) && moveTo(nextOffset(offset, pageSize, pagingTotal)),
    last: () => moveTo(lastOffset(pageSize, pagingTotal)),
  };
  const keyMoves = useRef({ moves, commit, busy: pageLoadsRunning > 0 || committing });
  keyMoves.current = { moves, commit, busy: pageLoadsRunning > 0 || committing };

  // Page keys, in the capture phase so that the grid does not also take Alt+Left as a cursor move; Ctrl+F
  // goes to the search field (the web view's own find stays off); Ctrl+S commits the pending changes, the
  // text of a cell editor still open included.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey && !event.altKey && !event.shiftKey && event.code === 'KeyS') {
        event.preventDefault();
        if (document.querySelector('.modal.show') || keyMoves.current.busy) return;
        event.stopPropagation();
        // The editor's text becomes an edit in a task of the grid's own; the commit follows it.
        if (grid.current?.finishEditing()) window.setTimeout(() => alive.current && void keyMoves.current.commit(), 0);
        else void keyMoves.current.commit();
        return;
      }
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

  // The page on screen as the view asks for it: with 全件出力 off, the file holds exactly these rows.
  const startExport = (result: ExportResult) => {
    setExportOpen(false);
    const { columns: list, offset: from, pageSize: size, search: text } = latest.current;
    const page = selectArgs(table, list, from, size, text);
    void runExport((filename) => exportArgs(page, result, filename));
  };

  const failure = entry.status === 'error' ? (entry.message ?? '') : undefined;
  // No rows to show once loading is over: an empty file, or a load that failed before its first row.
  const noRows =
    !pageLoading &&
    entry.status !== 'loading' &&
    edits.rows.length === 0 &&
    (total === 0 || columns.length === 0 || failure !== undefined);

  return (
    <div
      ref={root}
      className="sheet-view"
      data-page-loading={pageLoading}
      data-blocks-loading={pageWindow.blocksLoading}
      data-page-offset={page.offset}
      data-page-rows={edits.rows.length}
      data-page-key={page.key}
      data-total={total}
      data-pending-count={pending}
      data-redo-count={edits.redo.length}
      data-committing={committing}
      data-page-outdated={edits.outdated}
      data-matched={matched ?? total}
      data-counting={count.counting !== null}
      data-search={search}
      data-headers={JSON.stringify(shown.map((c) => ({ name: c.name, ...headerMarks(c) })))}
      data-row-numbers={edits.rows
        .slice(0, 10)
        .map((r) => r?.position ?? 0)
        .join(',')}
    >
      <SheetToolbar
        offset={offset}
        pageSize={pageSize}
        total={pagingTotal}
        sheetTotal={total}
        matched={matched ?? count.counting}
        counting={count.counting !== null}
        rowCount={edits.rows.length}
        pendingCount={pending}
        onFirst={moves.first}
        onPrevious={moves.previous}
        onPageSize={choosePageSize}
        onNext={moves.next}
        onLast={moves.last}
        onRefresh={() => askFirst(() => setRefreshStamp(Date.now()))}
        onCommit={() => void commit()}
        onTableSettings={() => setTableSettingsOpen(true)}
        onQueryConsole={() => void openQueryConsole().catch(() => {})}
        onExport={() => setExportOpen(true)}
        search={<SheetSearchField ref={searchField} search={search} onSearch={(text) => askFirst(() => changeSearch(text))} />}
      />
      {offerHeader && (
        <div className="sheet-notice alert alert-info d-flex align-items-center" role="status" data-testid="header-offer">
          <i className="bi bi-layout-three-columns me-2" aria-hidden="true" />
          1行目はカラム名のようです。
          <Button size="sm" variant="primary" className="ms-2" onClick={() => askFirst(() => void acceptHeaderOffer())}>
            カラム名に設定
          </Button>
          <button type="button" className="btn-close ms-auto" aria-label="閉じる" onClick={declineHeaderOffer} />
        </div>
      )}
      {notice !== null && (
        <div className="sheet-notice alert alert-warning d-flex align-items-center" role="alert" data-testid="sheet-notice">
          <i className="bi bi-exclamation-triangle-fill me-2" aria-hidden="true" />
          {notice}
          <button type="button" className="btn-close ms-auto" aria-label="閉じる" onClick={() => setNotice(null)} />
        </div>
      )}
      {failure !== undefined && !noRows && <SheetLoadFailure failure={failure} />}
      {commitError !== null && (
        <Alert
          variant="danger"
          className="sheet-commit-error mb-0 py-1 px-2"
          dismissible
          onClose={() => setCommitError(null)}
          closeLabel="閉じる"
          data-testid="commit-error"
        >
          修正を SQLite に反映できませんでした: {commitError}
        </Alert>
      )}
      {reloadFailure !== null && (
        <Alert variant="warning" className="sheet-reload-failure mb-0 py-1 px-2" data-testid="reload-failure">
          修正は SQLite に反映しましたが、表示を更新できませんでした: {reloadFailure}
          <div>「再度データを取得する」で読み込み直すまで、このページは編集できません。</div>
        </Alert>
      )}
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
            onVisibleRows={pageWindow.onVisibleRows}
            onCopyUnheld={pageWindow.onCopyUnheld}
            onAfterChange={onAfterChange}
            onAfterUndo={onAfterUndo}
            onAfterRedo={onAfterRedo}
            contextMenu={contextMenu}
            readOnly={edits.outdated}
            rowHeights={gridRowHeights}
            onRowResized={onRowResized}
            onHeaderDrawn={onHeaderDrawn}
            onHeaderMenuClick={onHeaderMenuClick}
            headerMenuTooltip="並べ替え・フィルタ"
          />
        )}
      </div>
      <ExportDialog show={exportOpen} onClose={() => setExportOpen(false)} onExport={startExport} />
      <DiscardEditsDialog
        count={discardQuestion?.count ?? null}
        onKeep={() => setDiscardQuestion(null)}
        onDiscard={() => {
          discardQuestion?.proceed();
          setDiscardQuestion(null);
        }}
      />
      {settingsFor !== null && shown.some((c) => c.origin === settingsFor) && (
        <ColumnSettingsDialog
          key={settingsFor}
          column={shown.find((c) => c.origin === settingsFor)!}
          presentForms={() =>
            invoke('invoke_info', { table, forms: [settingsFor] }).then((info) => info.forms?.[settingsFor] ?? [])
          }
          onApply={(settings) => askFirst(() => applySettings(settingsFor, settings))}
          onCancel={() => setSettingsFor(null)}
        />
      )}
      {tableSettingsOpen && (
        <TableSettingsDialog
          table={table}
          canRename={entry.status !== 'loading'}
          columns={columns}
          header={sheetHeader}
          letters={letterNames(cellOrigins)}
          firstRow={() => firstSheetRow(table, cellOrigins)}
          onApply={(settings) => askFirst(() => void applyTableSettings(settings))}
          onCancel={() => setTableSettingsOpen(false)}
        />
      )}
      {pageWindow.copying !== null && <CopyProgress {...pageWindow.copying} />}
      {(pageLoadsRunning > 0 || committing) && <LoadingOverlay />}
    </div>
  );
}

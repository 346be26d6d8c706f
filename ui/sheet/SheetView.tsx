// One sheet on screen: the toolbar, a grid showing one page of the sheet as the core returns it, and the
// waiting overlay while a page is on its way. The view composes the page model's hooks (page/) and renders:
// - usePageLoads: which page is asked for, its loading, and the column list asked for every second while the
//   sheet still loads; a page of any size is a window onto the sheet (usePageWindow: its blocks are fetched
//   as they come into view, a copy over rows not fetched fetches them first);
// - usePendingEdits: edits held as pending changes until the commit button writes them all at once;
// - usePlaceMemory: where the user is (page, page size, scroll, selection), so the sheet comes back the same
//   when its tab is chosen again, and where the grid stands on a page that arrives;
// - usePageKeys (Alt+arrows, Alt+Home/End, Ctrl+F, Ctrl+S) and useSelectionStats (the status bar's figures).
//
// A reload nobody asked for (the first batch of any sheet, the first page of a loading sheet) waits while
// edits are pending, and the column list of a loading sheet stays as it is meanwhile; a page move, page size or
// reload the user asks for asks first whether to throw them away (useDiscardQuestion). After a commit the page
// is loaded again; until it has come the grid takes no edits, and when that load fails the view says so and
// waits for the user's reload. A sheet without rows shows an empty state instead of a grid, with the reason
// when its load failed; a failed load whose earlier rows are shown says why above them.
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
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Alert, Button } from 'react-bootstrap';
import { SHEET_MENU } from '../grid/contextMenuEntries';
import { invoke, shell, type SheetInfoResult } from '../transport';
import LoadingOverlay from '../workspace/LoadingOverlay';
import type { FileEntry } from '../workspace/fileList';
import type { UpdateWorkspaceStatus } from '../workspace/workspaceStatus';
import { columnCache } from './columnCache';
import ColumnSettingsDialog from './ColumnSettingsDialog';
import { applyColumnSettings, headerMarks, type ColumnSettings } from './columnSettings';
import { moveShownColumns, refreshColumns, resizeShownColumn, shownColumns, type ColumnState } from './columnState';
import ExportDialog from './ExportDialog';
import { exportArgs, type ExportResult } from './exportChoices';
import SheetGrid from '../grid/SheetGrid';
import { ROW_HEIGHT } from '../grid/gridTheme';
import type { GridHandle, GridRange, GridRect, HeaderLook } from '../grid/gridTypes';
import { pastedCells } from '../grid/pastedBlock';
import { drawHeaderDecoration } from './headerDecoration';
import {
  firstSheetRow,
  headerRowStatements,
  headerTexts,
  letterNames,
  namedByHeader,
  type RowTexts,
} from './headerRow';
import { pendingCount } from './editing/pendingEdits';
import { openQueryConsole } from './openQueryConsole';
import type { PageMove } from './page/pageKeys';
import type { PageKey } from './page/pagePlace';
import { selectArgs } from './pageQuery';
import { canGoNext, canGoPrevious, DEFAULT_PAGE_SIZE, lastOffset, nextOffset, previousOffset } from './paging';
import { rowNumberText } from './rowHeader';
import CopyProgress from './page/CopyProgress';
import { usePageKeys } from './page/usePageKeys';
import { usePageLoads } from './page/usePageLoads';
import { usePageWindow } from './page/usePageWindow';
import { useLiveTimers } from './page/useLiveTimers';
import { usePendingEdits } from './page/usePendingEdits';
import { usePlaceMemory } from './page/usePlaceMemory';
import { useSelectionStats } from './page/useSelectionStats';
import { runExport } from './runExport';
import { SheetEmptyState, SheetLoadFailure } from './SheetEmptyState';
import SheetSearchField from './SheetSearchField';
import SheetToolbar from './SheetToolbar';
import TableSettingsDialog from './TableSettingsDialog';
import { headerFailureText, renameFailureText, type TableSettings } from './tableSettings';
import { useDiscardQuestion } from './useDiscardQuestion';
import { renameSheetState, viewStateCache } from './viewStateCache';
import { useMatchedCount } from './useMatchedCount';

export { COLUMN_REFRESH_INTERVAL_MS, FIRST_PAGE_DELAY_MS } from './page/usePageLoads';

export interface SheetViewProps {
  entry: FileEntry;
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
  updateStatus: UpdateWorkspaceStatus;
  /** told how many changes are pending whenever that changes */
  onPendingCount?: (count: number) => void;
  /** the sheet's table was renamed in the core: the workspace follows the new name */
  onRenamed?(oldTable: string, newTable: string): void;
}

export default function SheetView({ entry, updateStatus, onPendingCount, onRenamed }: SheetViewProps) {
  const table = entry.table;
  // The column list; `columnsRef` is the latest, set with it, for what reads it right after a change.
  const [columns, setColumnList] = useState<ColumnState[]>(() => columnCache.get(table) ?? []);
  const columnsRef = useRef(columns);
  const setColumns = useCallback(
    (next: ColumnState[]) => {
      columnsRef.current = next;
      columnCache.set(table, next);
      setColumnList(next);
    },
    [table],
  );
  const shownOrigins = useCallback(() => shownColumns(columnsRef.current).map((c) => c.origin), []);
  // Where the user was when this sheet was last on screen, if it was.
  const [saved] = useState(() => viewStateCache.get(table));
  const { alive } = useLiveTimers();

  const grid = useRef<GridHandle>(null);
  const root = useRef<HTMLDivElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const edits = usePendingEdits({ table, shownOrigins, onPendingCount });
  const { editsRef } = edits;
  const pageWindow = usePageWindow({ gridRef: grid, rootRef: root, editsRef, shownOrigins });
  const publishSelection = useSelectionStats(grid, pageWindow.selectionSums, updateStatus);
  const discard = useDiscardQuestion();
  const count = useMatchedCount();
  const matched = count.matched;

  const [exportOpen, setExportOpen] = useState(false);
  // The column whose settings dialog is open (its origin), whether the table settings are open, and what the
  // user must be told about the last table settings applied.
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const [tableSettingsOpen, setTableSettingsOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  // The search applied to the pages.
  const [search, setSearch] = useState('');
  // What the core said about the column names: the sheet's cell columns in table order, its header row's
  // texts (null without one), and whether its first row looks like names; and whether the user declined the
  // offer to make it the header row.
  const [cellOrigins, setCellOrigins] = useState<string[]>([]);
  const [sheetHeader, setSheetHeader] = useState<RowTexts | null>(null);
  const [headerLikely, setHeaderLikely] = useState(false);
  const [headerOfferDeclined, setHeaderOfferDeclined] = useState(saved?.headerOfferDeclined ?? false);
  // Heights the user gave rows, by row id: they follow the row through sorts, filters and pages. The refs are
  // the latest, for the place memory, written where the values change.
  const [rowHeights, setRowHeights] = useState<ReadonlyMap<number, number>>(() => saved?.rowHeights ?? new Map());
  const kept = useRef({ headerOfferDeclined, rowHeights });

  // The column list's answer, beside the total (taken by the page loads).
  const onInfo = useCallback(
    (info: SheetInfoResult) => {
      const header = headerTexts(info.columns, info.header);
      // Pending edits name their columns by screen position: the list waits until they are gone.
      if (pendingCount(editsRef.current) === 0) setColumns(refreshColumns(columnsRef.current, info.columns, header));
      setCellOrigins(info.columns);
      setSheetHeader(header);
      setHeaderLikely(info.headerLikely === true);
    },
    [editsRef, setColumns],
  );

  // The page asked for: where the view starts, then the page loads' own (the place memory notes it).
  const [start] = useState(() => ({ offset: saved?.offset ?? 0, pageSize: saved?.pageSize ?? DEFAULT_PAGE_SIZE }));
  const asked = useRef<PageKey>(start);
  const memory = usePlaceMemory({ table, grid, saved, asked: () => asked.current, rest: () => kept.current });
  const loads = usePageLoads({
    table,
    entry,
    start,
    grid,
    edits,
    pageWindow,
    count,
    arrive: memory.arrive,
    columns: () => columnsRef.current,
    search,
    onInfo,
  });
  const { offset, pageSize, total, page } = loads;
  useLayoutEffect(() => {
    asked.current = { offset, pageSize };
  }, [offset, pageSize]);

  // A new grid: its selection and scroll position (the place worked out when its page arrived). The
  // selection stands over the new page's cells (other rows after a filter, a search or a commit).
  const { remember, restore } = memory;
  useEffect(() => {
    if (page.key === 0) return;
    publishSelection(restore(page.scroll));
    remember();
  }, [page, remember, restore, publishSelection]);

  useEffect(remember, [offset, pageSize, remember]);

  const shown = useMemo(() => shownColumns(columns), [columns]);
  const headers = useMemo(() => shown.map((c) => c.name), [shown]);
  const shownRef = useRef(shown);
  useLayoutEffect(() => {
    shownRef.current = shown;
  }, [shown]);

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
    setColumns(applyColumnSettings(columnsRef.current, origin, settings));
    requestAnimationFrame(() => alive.current && loads.reload());
  };

  // The header row set (the row `rowId`) or taken back (null); the view then learns the sheet's new count and
  // header texts. Resolves with why it failed, or null.
  const changeHeaderRow = (rowId: number | null): Promise<string | null> =>
    loads.busyWhile(async () => {
      try {
        await invoke('invoke_update', { table, list: headerRowStatements(table, rowId) });
        const info = await invoke('invoke_info', { table });
        if (alive.current) loads.applyInfo(info);
        return null;
      } catch (err) {
        return String(err);
      }
    });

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
      loads.reload();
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
        loads.reload();
      },
    );
  };

  // The offer shown when the first row looks like names: taken, the first row becomes the header row and the
  // columns are named after it; declined, it is not shown again for this sheet.
  const offerHeader = headerLikely && sheetHeader === null && !headerOfferDeclined && columns.length > 0;
  const acceptHeaderOffer = async () => {
    const row = await firstSheetRow(table, cellOrigins).catch(() => null);
    if (row === null || !alive.current) return;
    setNotice(null);
    setColumns(namedByHeader(columnsRef.current, row.texts));
    const failure = await changeHeaderRow(row.id);
    if (!alive.current) return;
    if (failure !== null) setNotice(headerFailureText(failure));
    loads.reload();
  };
  const declineHeaderOffer = () => {
    kept.current = { ...kept.current, headerOfferDeclined: true };
    setHeaderOfferDeclined(true);
    remember();
  };

  const changeSearch = (text: string) => {
    setSearch(text);
    // A new search starts at the first page.
    if (offset !== 0) loads.moveTo(0);
    else loads.reload();
  };
  useEffect(() => {
    shown.forEach((c, g) => grid.current?.setColumnWidth(g, c.width));
  }, [shown, page.key]);

  const gridRowHeights = useMemo(() => {
    const heights = new Map<number, number>();
    if (rowHeights.size > 0) {
      for (const [row, r] of edits.edits.rows.entries()) {
        const height = rowHeights.get(r.id);
        if (height !== undefined) heights.set(row, height);
      }
    }
    return heights;
  }, [edits.edits.rows, rowHeights]);
  const onRowResized = useCallback(
    (row: number, height: number) => {
      const id = editsRef.current.rows.get(row)?.id;
      if (id === undefined) return;
      const next = new Map(kept.current.rowHeights);
      if (height === ROW_HEIGHT) next.delete(id);
      else next.set(id, height);
      kept.current = { ...kept.current, rowHeights: next };
      setRowHeights(next);
      remember();
    },
    [editsRef, remember],
  );
  // A row of the page whose block has not arrived has no number yet; a row added in the view reads "[new]".
  const heldRows = edits.edits.rows;
  const rowHeader = useCallback(
    (row: number) => (row < heldRows.length && !heldRows.has(row) ? '' : rowNumberText(heldRows.get(row)?.position)),
    [heldRows],
  );

  // ---- Editing: every grid action that can be undone becomes one pending change, and the statistics follow.
  const { onAfterChange: editCells, onAfterUndo: undo, onAfterRedo: redo, rowsInserted, rowsRemoved } = edits;
  const onAfterChange = useCallback<typeof editCells>(
    (changes, source) => {
      editCells(changes, source);
      publishSelection();
    },
    [editCells, publishSelection],
  );
  const onAfterUndo = useCallback(() => {
    undo();
    publishSelection();
  }, [undo, publishSelection]);
  const onAfterRedo = useCallback(() => {
    redo();
    publishSelection();
  }, [redo, publishSelection]);
  const onMenuItem = useCallback(
    (key: string, ranges: GridRange[]) => {
      const g = grid.current;
      const first = ranges[0];
      if (!g) return;
      if ((key === 'insert_row_above' || key === 'insert_row_below') && first) {
        const count = first.row2 - first.row1 + 1;
        const at = Math.min(key === 'insert_row_above' ? first.row1 : first.row2 + 1, editsRef.current.rows.length);
        g.insertRows(at, count);
        rowsInserted(at, count);
        publishSelection();
      } else if (key === 'remove_row_unheld') {
        setNotice('まだ読み込まれていない行を含むため、削除しませんでした。行を表示してから削除してください。');
      } else if (key === 'remove_row') {
        // The grid has taken the same rows out already.
        rowsRemoved(ranges);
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
    [editsRef, rowsInserted, rowsRemoved, publishSelection],
  );
  const contextMenu = useMemo(() => ({ items: SHEET_MENU, onSelect: onMenuItem }), [onMenuItem]);

  const { pending, committing } = edits;
  const commit = async () => {
    if (await edits.commit()) void loads.load();
  };

  /** Runs `proceed` at once, or after the user agreed to throw the pending edits away. */
  const askFirst = (proceed: () => void) => discard.askFirst(pendingCount(editsRef.current), proceed);

  const { selectionEnded } = memory;
  const onSelectionEnd = useCallback(
    (ranges: GridRange[]) => {
      selectionEnded(ranges);
      publishSelection(ranges);
    },
    [selectionEnded, publishSelection],
  );

  const onColumnMoved = useCallback(
    (moved: number[], target: number) => setColumns(moveShownColumns(columnsRef.current, moved, target)),
    [setColumns],
  );
  const onColumnResized = useCallback(
    (col: number, width: number) => setColumns(resizeShownColumn(columnsRef.current, col, width)),
    [setColumns],
  );

  const pageLoading = loads.loading;
  // Paging runs over the rows that pass the conditions and the search.
  const pagingTotal = matched ?? total;

  const choosePageSize = (size: number) => {
    if (size === pageSize) return;
    askFirst(() => loads.choosePageSize(size));
  };

  const moveTo = (to: number) => to !== offset && askFirst(() => loads.moveTo(to));
  const moves: Record<PageMove, () => void> = {
    first: () => moveTo(0),
    previous: () => canGoPrevious(offset, pageSize) && moveTo(previousOffset(offset, pageSize)),
    next: () => canGoNext(offset, pageSize, pagingTotal) && moveTo(nextOffset(offset, pageSize, pagingTotal)),
    last: () => moveTo(lastOffset(pageSize, pagingTotal)),
  };
  usePageKeys({ grid, searchField, moves, commit, busy: loads.busy || committing });

  // The page on screen as the view asks for it: with 全件出力 off, the file holds exactly these rows.
  const startExport = (result: ExportResult) => {
    setExportOpen(false);
    const request = selectArgs(table, columnsRef.current, offset, pageSize, search);
    void runExport((filename) => exportArgs(request, result, filename));
  };

  const failure = entry.status === 'error' ? (entry.message ?? '') : undefined;
  // No rows to show once loading is over: an empty file, or a load that failed before its first row.
  const noRows =
    !pageLoading &&
    entry.status !== 'loading' &&
    heldRows.length === 0 &&
    (total === 0 || columns.length === 0 || failure !== undefined);

  return (
    <div
      ref={root}
      className="sheet-view"
      data-page-loading={pageLoading}
      data-blocks-loading={pageWindow.blocksLoading}
      data-page-offset={page.offset}
      data-page-rows={heldRows.length}
      data-page-key={page.key}
      data-total={total}
      data-pending-count={pending}
      data-redo-count={edits.edits.redo.length}
      data-committing={committing}
      data-page-outdated={edits.edits.outdated}
      data-matched={matched ?? total}
      data-counting={count.counting !== null}
      data-search={search}
      data-headers={JSON.stringify(shown.map((c) => ({ name: c.name, ...headerMarks(c) })))}
      data-row-numbers={heldRows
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
        rowCount={heldRows.length}
        pendingCount={pending}
        onFirst={moves.first}
        onPrevious={moves.previous}
        onPageSize={choosePageSize}
        onNext={moves.next}
        onLast={moves.last}
        onRefresh={() => askFirst(loads.reload)}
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
      {edits.commitError !== null && (
        <Alert
          variant="danger"
          className="sheet-commit-error mb-0 py-1 px-2"
          dismissible
          onClose={edits.dismissCommitError}
          closeLabel="閉じる"
          data-testid="commit-error"
        >
          修正を SQLite に反映できませんでした: {edits.commitError}
        </Alert>
      )}
      {loads.reloadFailure !== null && (
        <Alert variant="warning" className="sheet-reload-failure mb-0 py-1 px-2" data-testid="reload-failure">
          修正は SQLite に反映しましたが、表示を更新できませんでした: {loads.reloadFailure}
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
            onScrolled={remember}
            onVisibleRows={pageWindow.onVisibleRows}
            onCopyUnheld={pageWindow.onCopyUnheld}
            onAfterChange={onAfterChange}
            onAfterUndo={onAfterUndo}
            onAfterRedo={onAfterRedo}
            contextMenu={contextMenu}
            readOnly={edits.edits.outdated}
            rowHeights={gridRowHeights}
            onRowResized={onRowResized}
            onHeaderDrawn={onHeaderDrawn}
            onHeaderMenuClick={onHeaderMenuClick}
            headerMenuTooltip="並べ替え・フィルタ"
          />
        )}
      </div>
      <ExportDialog show={exportOpen} onClose={() => setExportOpen(false)} onExport={startExport} />
      {discard.dialog}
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
      {(loads.busy || committing) && <LoadingOverlay />}
    </div>
  );
}

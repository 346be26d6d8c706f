// The grid adapter: the one component that knows the grid library. It draws a page of cell texts on a
// canvas (only the visible rows are drawn, so a page of every row of a large sheet stays smooth), keeps the
// rows, column order and undo history in a `GridStore`, and offers the program the operations of
// `GridHandle` and the hooks of `GridHooks`.
//
// Library traps handled here and in the modules beside it: row headers need their own marker renderer
// (rowMarker.ts); undo/redo, the context menu (gridMenu.ts) and the "selection ended" moment
// (useSelectionEnd.ts) are not provided and are built from key, mouse and edit callbacks; a keyboard paste is
// written by the adapter itself from the paste event (useClipboardEvents.ts: the library reads a clipboard
// API that gives nothing copied in another program, and would drop rows past the last one), and a fill is
// told apart from typing by a flag set just before the edit arrives; a click on a column border would shrink
// the column (useColumnResizeGuard.ts); only the active cell's header would be highlighted, so the headers of
// every selected row and column are drawn highlighted (headerDrawing.ts). The library's cell editor opens
// with the whole text selected (cellEditor.tsx). Rows cannot be resized in the library: the adapter finds a
// row header's lower border under the pointer and works the drag (useRowResizeDrag.ts); a row taller than
// one line shows its text on several lines. The library has no scroll API (useScrollPlace.ts). The top-left
// corner selects every cell and shows nothing.
//
// A large page is a window: the grid is told how many rows the page has and holds those whose block arrived
// (`fillRows`, `dropRows`); the others are drawn as placeholders, take no edits, and a copy that covers them
// is handed to the program (`onCopyUnheld`), which fetches the rows first.
//
// Its element says what the grid holds for whoever drives it from outside: the selected ranges
// (data-selection, "row1,col1,row2,col2" joined by ";"), the column widths (data-column-widths) and the
// heights of the first rows (data-row-heights, at most 10).

import '@glideapps/glide-data-grid/dist/index.css';
import {
  CompactSelection,
  DataEditorCore,
  GridCellKind,
  ImageWindowLoaderImpl,
  sprites,
  type CellClickedEventArgs,
  type DataEditorRef,
  type DrawHeaderCallback,
  type EditListItem,
  type GridCell,
  type GridColumn,
  type GridKeyEventArgs,
  type GridSelection,
  type Item,
} from '@glideapps/glide-data-grid';
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { useTheme } from '../workspace/colorScheme';
import { PageRows } from './pageRows';
import { provideEditor } from './cellEditor';
import GridContextMenu from './GridContextMenu';
import { runMenuItem } from './gridMenu';
import { nextSort } from './gridSort';
import { GridStore } from './gridStore';
import { rangeInside, rangesToSelection, selectionToRanges } from './gridSelection';
import type { ChangeSource, GridHandle, GridHooks, GridRange } from './gridTypes';
import { DEFAULT_COLUMN_WIDTH, gridTheme, HEADER_HEIGHT, HEADER_MENU_WIDTH, LIBRARY_SETTINGS, ROW_HEADER_WIDTH, ROW_HEIGHT } from './gridTheme';
import { drawGridHeader } from './headerDrawing';
import { renderersWithRowHeaders } from './rowMarker';
import { useClipboardEvents } from './useClipboardEvents';
import { useColumnResizeGuard } from './useColumnResizeGuard';
import { useRowResizeDrag } from './useRowResizeDrag';
import { useScrollPlace } from './useScrollPlace';
import { useSelectionEnd } from './useSelectionEnd';

export interface SheetGridProps extends GridHooks {
  /**
   * the page's rows, one text per column in `headers` order, or a window onto them; the grid takes ownership
   */
  data: string[][] | PageRows<string[]>;
  /** column header texts in screen order */
  headers: string[];
  rowHeader: (row: number) => string;
  className?: string;
  /**
   * a click on a column header sorts the rows the grid holds by that column (ascending, then the other way);
   * an undo brings the order before back. For grids whose rows are all there is (the console's results).
   */
  sortOnHeaderClick?: boolean;
  /** the cells cannot be changed: typing, paste, fill, cut, row removal, undo and redo do nothing */
  readOnly?: boolean;
  /** heights in pixels of the rows that are not one line high, by grid row */
  rowHeights?: ReadonlyMap<number, number>;
}

const EMPTY_SELECTION: GridSelection = { columns: CompactSelection.empty(), rows: CompactSelection.empty() };

const SheetGrid = forwardRef<GridHandle, SheetGridProps>(function SheetGrid(props, ref) {
  const { data, headers, className } = props;
  const hooks = useRef<SheetGridProps>(props);
  hooks.current = props;

  const [store] = useState(() => new GridStore(data, headers.length));
  const columnCount = Math.max(1, headers.length);
  store.setColumnCount(columnCount);

  // Bumped to make the library ask for every visible cell again.
  const [version, setVersion] = useState(0);
  const redraw = useCallback(() => setVersion((v) => v + 1), []);

  // Header texts and widths in screen order; the program passes new headers after a move, and the adapter
  // reorders its own copy at once so a grid without a controlling program stays consistent.
  const [titles, setTitles] = useState(headers);
  const [titlesFrom, setTitlesFrom] = useState(headers);
  if (titlesFrom !== headers) {
    setTitlesFrom(headers);
    setTitles(headers);
  }
  const [widths, setWidths] = useState<number[]>([]);

  // What the library's full editor would give: its header icons and an image loader (no image cells here).
  const [imageWindowLoader] = useState(() => new ImageWindowLoaderImpl());
  const rowHeader = useRef(props.rowHeader);
  useEffect(() => {
    if (rowHeader.current === props.rowHeader) return;
    rowHeader.current = props.rowHeader;
    redraw();
  }, [props.rowHeader, redraw]);
  const [selection, setSelection] = useState<GridSelection>(EMPTY_SELECTION);
  const selectionRef = useRef(selection);
  selectionRef.current = selection;
  // The selected ranges, worked out once per selection for the header highlight drawn for every row.
  const ranges = useMemo(
    () => selectionToRanges(selection, Math.max(1, store.rowCount()), columnCount),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [selection, columnCount, version],
  );
  const rangesRef = useRef(ranges);
  rangesRef.current = ranges;
  const renderers = useMemo(
    () =>
      renderersWithRowHeaders(
        () => rowHeader.current,
        (row) => rangesRef.current.some((r) => row >= r.row1 && row <= r.row2),
      ),
    [],
  );
  const theme = useTheme();

  const editor = useRef<DataEditorRef>(null);
  const container = useRef<HTMLDivElement>(null);
  const nextEditSource = useRef<ChangeSource | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  // Whether the pointer is over a header's menu zone (the rightmost 30 px, as the library places it).
  const [overHeaderMenu, setOverHeaderMenu] = useState(false);

  const rowCount = () => Math.max(1, store.rowCount());
  const selectedRanges = () => selectionToRanges(selectionRef.current, rowCount(), columnCount);

  const columns = useMemo<GridColumn[]>(() => {
    const list = titles.length > 0 ? titles : [''];
    return list.map((title, i) => ({
      title,
      id: String(i),
      width: widths[i] ?? DEFAULT_COLUMN_WIDTH,
      hasMenu: props.onHeaderMenuClick !== undefined,
    }));
  }, [titles, widths, props.onHeaderMenuClick]);

  // Row heights: the program's, with the row being dragged at its height under the pointer.
  const rowResize = useRowResizeDrag({
    container,
    heightOf: (row) => heightOf(row),
    cellsOf: (row) => store.row(row),
    onRowResized: props.onRowResized,
  });
  const { dragged } = rowResize;
  const heightOf = useCallback(
    (row: number) => (dragged?.row === row ? dragged.height : (props.rowHeights?.get(row) ?? ROW_HEIGHT)),
    [dragged, props.rowHeights],
  );
  // While every row is one line high the library gets a number: with a function it sums the heights of all
  // rows, which costs on a page of every row.
  const uniformRows = dragged === null && (props.rowHeights?.size ?? 0) === 0;

  const getCellContent = useCallback(
    ([col, row]: Item): GridCell => {
      if (!store.isHeld(row) && row < store.rowCount()) return { kind: GridCellKind.Loading, allowOverlay: false };
      const text = store.cell(row, col);
      const readonly = props.readOnly === true;
      // A row taller than one line shows the lines of its texts.
      const allowWrapping = heightOf(row) > ROW_HEIGHT;
      return { kind: GridCellKind.Text, data: text, displayData: text, allowOverlay: !readonly, readonly, allowWrapping };
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a new version is what asks for a redraw
    [store, version, props.readOnly, heightOf],
  );

  const undo = useCallback(() => {
    if (hooks.current.readOnly || !store.undo()) return;
    redraw();
    hooks.current.onAfterUndo?.();
  }, [store, redraw]);

  const redo = useCallback(() => {
    if (hooks.current.readOnly || !store.redo()) return;
    redraw();
    hooks.current.onAfterRedo?.();
  }, [store, redraw]);

  const write = useCallback(
    (cells: Array<{ row: number; col: number; value: string }>, source: ChangeSource) => {
      if (hooks.current.readOnly) return;
      const changes = store.write(cells);
      redraw();
      if (changes.length > 0) hooks.current.onAfterChange?.(changes, source);
    },
    [store, redraw],
  );

  const onCellsEdited = useCallback(
    (items: readonly EditListItem[]) => {
      const source = nextEditSource.current ?? 'edit';
      nextEditSource.current = null;
      const cells = items.flatMap(({ location: [col, row], value }) =>
        value.kind === GridCellKind.Text ? [{ row, col, value: value.data }] : [],
      );
      write(cells, source);
      return true;
    },
    [write],
  );

  const markNextEdit = (source: ChangeSource) => {
    nextEditSource.current = source;
    // A paste or fill that ends without edits must not colour the next typed edit.
    window.setTimeout(() => {
      if (nextEditSource.current === source) nextEditSource.current = null;
    }, 0);
  };

  const onKeyDown = useCallback(
    (e: GridKeyEventArgs) => {
      if (!(e.ctrlKey || e.metaKey)) return;
      const key = e.key.toLowerCase();
      if (key === 'z' && !e.shiftKey) {
        e.preventDefault();
        undo();
      } else if (key === 'y' || (key === 'z' && e.shiftKey)) {
        e.preventDefault();
        redo();
      }
    },
    [undo, redo],
  );

  // Whether some selected row is not held: its cells are placeholders, not the page's.
  const coversUnheld = (ranges: readonly GridRange[]) => {
    for (const r of ranges) {
      for (let row = Math.max(0, r.row1); row <= Math.min(r.row2, store.rowCount() - 1); row++) {
        if (!store.isHeld(row)) return true;
      }
    }
    return false;
  };
  useClipboardEvents({
    container,
    selection: selectionRef,
    write,
    selectedRanges,
    coversUnheld,
    onCopyUnheld: props.onCopyUnheld,
  });

  const selectionChanged = useSelectionEnd(selectedRanges, props.onSelectionEnd);
  const onGridSelectionChange = useCallback(
    (next: GridSelection) => {
      selectionChanged();
      setSelection(next);
    },
    [selectionChanged],
  );

  const onCellContextMenu = useCallback(([col, row]: Item, e: CellClickedEventArgs) => {
    e.preventDefault();
    if (!hooks.current.contextMenu) return;
    const inside = selectedRanges().some((r) => row >= r.row1 && row <= r.row2 && col >= r.col1 && col <= r.col2);
    if (!inside) setSelection(rangesToSelection([{ row1: row, col1: col, row2: row, col2: col }]));
    setMenu({ x: e.bounds.x + e.localEventX, y: e.bounds.y + e.localEventY });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const chooseMenuItem = (key: string) => {
    setMenu(null);
    runMenuItem(key, selectedRanges(), {
      readOnly: props.readOnly === true,
      rowCount: store.rowCount(),
      coversUnheld,
      copyUnheld: (ranges) => hooks.current.onCopyUnheld?.(ranges),
      copy: () => void editor.current?.emit('copy'),
      clear: (cells) => write(cells, 'edit'),
      removeRows(rows) {
        store.removeRowList(rows);
        setSelection(EMPTY_SELECTION);
        redraw();
      },
      undo,
      redo,
      chosen: (key, ranges) => hooks.current.contextMenu?.onSelect(key, ranges),
    });
  };

  const onHeaderClicked = useCallback(
    (col: number) => {
      if (!hooks.current.sortOnHeaderClick) return;
      store.sortBy(col, nextSort(store.sort(), store.dataColumn(col)).direction);
      redraw();
    },
    [store, redraw],
  );

  const drawHeader = useCallback<DrawHeaderCallback>(
    (args, drawContent) => {
      const sort = store.sort();
      drawGridHeader(args, drawContent, {
        ranges: rangesRef.current,
        decorate: hooks.current.onHeaderDrawn,
        sort: sort ? { col: store.screenColumn(sort.dataCol), direction: sort.direction } : null,
      });
    },
    [store],
  );

  const setWidth = (col: number, width: number) =>
    setWidths((old) => {
      if (old[col] === width) return old;
      const next = [...old];
      next[col] = width;
      return next;
    });
  const columnResize = useColumnResizeGuard((col, width, report) => {
    setWidth(col, width);
    if (report) hooks.current.onColumnResized?.(col, width);
  });

  const scrollPlace = useScrollPlace(container);

  useImperativeHandle(
    ref,
    (): GridHandle => ({
      render: redraw,
      countRows: () => store.rowCount(),
      isRowHeld: (row) => store.isHeld(row),
      fillRows(rows) {
        for (const [row, cells] of rows) store.fill(row, cells);
        redraw();
      },
      dropRows(rows) {
        for (const row of rows) store.drop(row);
      },
      getRow: (row) => store.row(row),
      getSelectedRanges: selectedRanges,
      getLastSelected() {
        const current = selectionRef.current.current;
        if (!current) return null;
        const [col, row] = current.cell;
        const ranges = selectionToRanges({ ...EMPTY_SELECTION, current: { ...current, rangeStack: [] } }, 0, 0);
        return { range: ranges[0], anchor: { row, col } };
      },
      selectRanges(ranges: readonly GridRange[]) {
        if (!ranges.every((r) => rangeInside(r, rowCount(), columnCount))) return false;
        setSelection(rangesToSelection(ranges));
        return true;
      },
      setCells: (cells, source) => write([...cells], source),
      insertRows(at, count) {
        store.insertRows(at, count);
        redraw();
      },
      setColumnWidth: setWidth,
      finishEditing() {
        // The library's editor lives in the page's portal and ends, keeping its text, on Enter.
        const input = document.querySelector<HTMLTextAreaElement>('#portal textarea.gdg-input');
        if (input === null || input.disabled) return false;
        input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true }));
        return true;
      },
      getScrollOffsets: scrollPlace.getScrollOffsets,
      setScrollOffsets: scrollPlace.setScrollOffsets,
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [store, columnCount, redraw, write],
  );

  return (
    <div
      ref={container}
      className={'sheet-grid ' + (rowResize.overRowBorder || dragged !== null ? 'on-row-border ' : '') + (className ?? '')}
      // Which screen column the rows are sorted by and how, for whoever drives the grid from outside.
      data-sort={sortText(store)}
      data-selection={ranges.map((r) => `${r.row1},${r.col1},${r.row2},${r.col2}`).join(';')}
      data-column-widths={columns.map((c) => (c as { width: number }).width).join(',')}
      data-row-heights={Array.from({ length: Math.min(10, store.rowCount()) }, (_, r) => heightOf(r)).join(',')}
      title={overHeaderMenu ? props.headerMenuTooltip : undefined}
    >
      <DataEditorCore
        ref={editor}
        width="100%"
        height="100%"
        columns={columns}
        rows={rowCount()}
        getCellContent={getCellContent}
        renderers={renderers}
        headerIcons={sprites}
        imageWindowLoader={imageWindowLoader}
        rowMarkers={{ kind: 'number', width: ROW_HEADER_WIDTH }}
        theme={gridTheme(theme)}
        rowHeight={uniformRows ? ROW_HEIGHT : heightOf}
        headerHeight={HEADER_HEIGHT}
        {...LIBRARY_SETTINGS}
        fillHandle={!props.readOnly}
        gridSelection={selection}
        onGridSelectionChange={onGridSelectionChange}
        onCellsEdited={onCellsEdited}
        onFillPattern={() => markNextEdit('fill')}
        onKeyDown={onKeyDown}
        onColumnMoved={(from, to) => {
          store.moveColumn(from, to);
          const reorder = <T,>(list: T[]) => {
            const next = [...list];
            const [moved] = next.splice(from, 1);
            next.splice(to, 0, moved);
            return next;
          };
          setTitles((t) => reorder(t));
          setWidths((w) => reorder(Array.from({ length: columnCount }, (_, i) => w[i] ?? DEFAULT_COLUMN_WIDTH)));
          redraw();
          // Reported as "moved columns now stand before what was column target" (target = count for last).
          hooks.current.onColumnMoved?.([from], to > from ? to + 1 : to);
        }}
        onColumnResizeStart={(_column, _width, col) => columnResize.onColumnResizeStart(col)}
        onColumnResize={(_column, width, col) => columnResize.onColumnResize(col, width)}
        onColumnResizeEnd={(_column, width, col) => columnResize.onColumnResizeEnd(col, width)}
        onVisibleRegionChanged={(range) => {
          hooks.current.onVisibleRows?.(range.y, range.y + range.height - 1);
          const offsets = scrollPlace.scrolledOffsets();
          if (offsets) hooks.current.onScrolled?.(offsets);
        }}
        onCellContextMenu={onCellContextMenu}
        onHeaderMenuClick={(col, bounds) => {
          if (!columnResize.pressResized()) hooks.current.onHeaderMenuClick?.(col, bounds);
        }}
        onHeaderClicked={onHeaderClicked}
        onMouseMove={(args) => {
          const over = args.kind === 'header' && args.localEventX >= args.bounds.width - HEADER_MENU_WIDTH;
          setOverHeaderMenu((was) => (was === over ? was : over));
          rowResize.findRowBorder(args);
        }}
        provideEditor={provideEditor}
        drawHeader={drawHeader}
      />
      {menu && props.contextMenu && (
        <GridContextMenu
          items={props.contextMenu.items}
          x={menu.x}
          y={menu.y}
          onChoose={chooseMenuItem}
          onClose={() => setMenu(null)}
        />
      )}
    </div>
  );
});

/** "2:desc": screen column 2, descending; empty when the grid has not sorted its rows. */
function sortText(store: GridStore): string {
  const sort = store.sort();
  return sort ? `${store.screenColumn(sort.dataCol)}:${sort.direction}` : '';
}

export default SheetGrid;

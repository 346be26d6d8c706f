// The grid adapter: the one component that knows the grid library. It draws a page of cell texts on a
// canvas (only the visible rows are drawn, so a page of every row of a large sheet stays smooth), keeps the
// rows, column order and undo history in a `GridStore`, and offers the program the operations of
// `GridHandle` and the hooks of `GridHooks`.
//
// Library traps handled here: row headers need their own marker renderer; undo/redo, the context menu and
// the "selection ended" moment are not provided and are built from key, mouse and edit callbacks; a keyboard
// paste is written by the adapter itself from the paste event (the library reads a clipboard API that gives
// nothing copied in another program, and would drop rows past the last one), and a fill is told
// apart from typing by a flag set just before the edit arrives; a click on a column border would
// shrink the column (see columnResize.ts); only the active cell's header would be highlighted, so the
// headers of every selected row and column are drawn highlighted here. The library's cell editor opens with
// the whole text selected (F2, a double-click), so the next key would replace it: the adapter's own editor
// puts the caret at the end, as spreadsheets do. Rows cannot be resized in the library: the adapter finds a
// row header's lower border under the pointer and works the drag (see rowResize.ts); a row taller than one
// line shows its text on several lines. The top-left corner selects every cell and shows nothing.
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
  TextCellEntry,
  type CellClickedEventArgs,
  type DataEditorRef,
  type DrawHeaderCallback,
  type EditListItem,
  type GridCell,
  type GridColumn,
  type GridKeyEventArgs,
  type GridMouseEventArgs,
  type GridSelection,
  type Item,
  type ProvideEditorCallback,
  type ProvideEditorComponent,
  type TextCell,
} from '@glideapps/glide-data-grid';
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { useTheme } from '../workspace/colorScheme';
import { ColumnResizeTracker, type ResizeAction } from './columnResize';
import GridContextMenu from './GridContextMenu';
import { nextSort } from './gridSort';
import { GridStore } from './gridStore';
import { rangeInside, rangesToSelection, rangeValues, rowsOfRanges, selectionToRanges } from './gridSelection';
import type { ChangeSource, GridHandle, GridHooks, GridRange, ScrollOffsets } from './gridTypes';
import { gridTheme, HEADER_HEIGHT, ROW_HEIGHT } from './gridTheme';
import { pastedCells } from './pastedBlock';
import { renderersWithRowHeaders } from './rowMarker';
import { draggedHeight, fittedHeight, rowBorderAt } from './rowResize';
import { PageRows } from '../sheet/page/pageRows';

export const DEFAULT_COLUMN_WIDTH = 150;
const ROW_HEADER_WIDTH = 100;
const HEADER_MENU_WIDTH = 30;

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

// A text cell's editor that opens with the caret after the text. An edit started by typing a character opens
// with that character as its text, so typing still replaces the cell. A double-click opens the editor under
// the pointer, and the end of that double-click would select the word there: until the user does something
// else in the editor, a release that ends a double-click puts the caret back at the end.
const TextEditorAtEnd: ProvideEditorComponent<TextCell> = ({ value, onChange, validatedSelection }) => {
  const opening = useRef(true);
  const onPointer = (e: React.MouseEvent<HTMLTextAreaElement>) => {
    if (!opening.current) return;
    if (e.detail < 2) {
      opening.current = false;
      return;
    }
    e.preventDefault();
    const end = e.currentTarget.value.length;
    e.currentTarget.setSelectionRange(end, end);
  };
  return (
    <TextCellEntry
      highlight={false}
      autoFocus={value.readonly !== true}
      disabled={value.readonly === true}
      altNewline
      value={value.data}
      validatedSelection={validatedSelection}
      onChange={(e: React.ChangeEvent<HTMLTextAreaElement>) => onChange({ ...value, data: e.target.value })}
      onKeyDown={() => {
        opening.current = false;
      }}
      onMouseUp={onPointer}
      onDoubleClick={onPointer}
    />
  );
};
const provideEditor: ProvideEditorCallback<GridCell> = (cell) =>
  cell.kind === GridCellKind.Text
    ? {
        editor: TextEditorAtEnd as unknown as ProvideEditorComponent<GridCell>,
        disablePadding: cell.allowWrapping === true,
        styleOverride: cell.allowWrapping === true ? { padding: '3px 8.5px' } : undefined,
      }
    : undefined;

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
  useEffect(() => setTitles(headers), [headers]);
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
  const selectionChanged = useRef(false);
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
  const [dragged, setDragged] = useState<{ row: number; height: number } | null>(null);
  const heightOf = useCallback(
    (row: number) => (dragged?.row === row ? dragged.height : (props.rowHeights?.get(row) ?? ROW_HEIGHT)),
    [dragged, props.rowHeights],
  );
  // While every row is one line high the library gets a number: with a function it sums the heights of all
  // rows, which costs on a page of every row.
  const uniformRows = dragged === null && (props.rowHeights?.size ?? 0) === 0;
  const heightOfRef = useRef(heightOf);
  heightOfRef.current = heightOf;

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

  // Ctrl+V: the block is written here from the paste event's own text. The library's paste reads the page's
  // clipboard API instead, which answers with no text for what another program copied, and it would drop
  // the rows past the last one. A paste into the open cell editor (it lives outside the grid) is its own.
  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      if (!container.current?.contains(document.activeElement)) return;
      const start = pasteStart(selectionRef.current);
      if (!start) return;
      event.preventDefault();
      write(pastedCells(event.clipboardData?.getData('text/plain') ?? '', start), 'paste');
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, [write]);

  // Whether some selected row is not held: its cells are placeholders, not the page's.
  const coversUnheld = (ranges: readonly GridRange[]) => {
    for (const r of ranges) {
      for (let row = Math.max(0, r.row1); row <= Math.min(r.row2, store.rowCount() - 1); row++) {
        if (!store.isHeld(row)) return true;
      }
    }
    return false;
  };
  const coversUnheldRef = useRef(coversUnheld);
  coversUnheldRef.current = coversUnheld;

  // Ctrl+C over rows not held: taken before the library (whose listener is on the window too) would copy the
  // placeholders; the program fetches the rows and copies them.
  useEffect(() => {
    const onCopy = (event: ClipboardEvent) => {
      if (!container.current?.contains(document.activeElement) || !hooks.current.onCopyUnheld) return;
      const ranges = selectedRanges();
      if (!coversUnheldRef.current(ranges)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      hooks.current.onCopyUnheld(ranges);
    };
    window.addEventListener('copy', onCopy, true);
    return () => window.removeEventListener('copy', onCopy, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // "Selection ended": the library reports every step of a drag; the end is the release of mouse or key.
  useEffect(() => {
    const end = () => {
      if (!selectionChanged.current) return;
      selectionChanged.current = false;
      hooks.current.onSelectionEnd?.(selectedRanges());
    };
    window.addEventListener('mouseup', end);
    window.addEventListener('keyup', end);
    return () => {
      window.removeEventListener('mouseup', end);
      window.removeEventListener('keyup', end);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onGridSelectionChange = useCallback((next: GridSelection) => {
    selectionChanged.current = true;
    setSelection(next);
  }, []);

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
    if (props.readOnly && key !== 'copy') return;
    const ranges = selectedRanges();
    const first = ranges[0];
    const unheld = coversUnheld(ranges);
    if ((key === 'copy' || key === 'cut') && unheld) {
      // Rows not here yet: the program fetches them and copies; nothing is cleared.
      hooks.current.onCopyUnheld?.(ranges);
      return;
    }
    if (key === 'remove_row' && unheld) {
      hooks.current.contextMenu?.onSelect('remove_row_unheld', ranges);
      return;
    }
    if (key === 'copy' || key === 'cut') {
      void editor.current?.emit('copy');
      if (key === 'cut') {
        const cleared: Array<{ row: number; col: number; value: string }> = [];
        rangeValues(ranges, (row, col) => {
          cleared.push({ row, col, value: '' });
          return '';
        });
        write(cleared, 'edit');
      }
    } else if (key === 'remove_row' && first) {
      store.removeRowList(rowsOfRanges(ranges, store.rowCount()));
      setSelection(EMPTY_SELECTION);
      redraw();
    } else if (key === 'undo') {
      undo();
    } else if (key === 'redo') {
      redo();
    }
    hooks.current.contextMenu?.onSelect(key, ranges);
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
      const { ctx, rect, theme: colours, columnIndex, isSelected, hasSelectedCell, isHovered, menuBounds } = args;
      // The top-left corner (it selects every cell) has no title and no marks.
      if (columnIndex < 0) return;
      // The library colours a wholly selected column and the active cell's column; every other column of the
      // selection gets the active cell's colour here (its 1 px left edge is the border line).
      if (!isSelected && !hasSelectedCell && rangesRef.current.some((r) => columnIndex >= r.col1 && columnIndex <= r.col2)) {
        ctx.fillStyle = colours.bgHeaderHasFocus;
        ctx.fillRect(rect.x + 1, rect.y, rect.width - 1, rect.height);
      }
      const decorate = hooks.current.onHeaderDrawn;
      if (decorate) {
        decorate(columnIndex, ctx, rect, {
          font: `${colours.headerFontStyle} ${colours.fontFamily}`,
          text: isSelected ? colours.textHeaderSelected : colours.textHeader,
          muted: colours.textLight,
          accent: colours.accentColor,
          hovered: isHovered,
          menu: menuBounds,
        });
        return;
      }
      drawContent();
      const sort = store.sort();
      if (sort && store.screenColumn(sort.dataCol) === columnIndex) {
        ctx.fillStyle = colours.textHeader;
        ctx.textAlign = 'right';
        ctx.fillText(sort.direction === 'asc' ? '▲' : '▼', rect.x + rect.width - 8, rect.y + rect.height / 2);
        ctx.textAlign = 'left';
      }
    },
    [store],
  );

  // Column borders: a click does nothing, a drag resizes, a double-click fits the column to its content.
  const [resizes] = useState(() => new ColumnResizeTracker());
  const buttonDown = useRef(false);
  // The press under way became a column resize: its release must not count as a click on a header's menu
  // zone (a border is grabbed inside the menu zone of the column left of it, and the drag ends in one).
  const pressResized = useRef(false);
  useEffect(() => {
    // In the capture phase: the library reads the release in the bubble phase of the same event, and the
    // state must already say the button is up then.
    const down = () => {
      buttonDown.current = true;
      pressResized.current = false;
      resizes.press(performance.now());
    };
    const up = () => {
      buttonDown.current = false;
      window.setTimeout(() => resizes.released(), 0);
    };
    window.addEventListener('mousedown', down, true);
    window.addEventListener('mouseup', up, true);
    return () => {
      window.removeEventListener('mousedown', down, true);
      window.removeEventListener('mouseup', up, true);
    };
  }, [resizes]);
  const applyResize = (action: ResizeAction, col: number, width: number) => {
    if (action === 'ignore') return;
    setWidths((w) => {
      if (w[col] === width) return w;
      const next = [...w];
      next[col] = width;
      return next;
    });
    if (action === 'show-and-report') hooks.current.onColumnResized?.(col, width);
  };

  // Row borders (only when the program takes row heights): the row whose header's lower border is under the
  // pointer; a press there drags that border, a double-click fits the row to its lines. Presses, moves and
  // releases of such a drag are kept from the library, which would select rows with them.
  const borderRow = useRef<number | null>(null);
  const [overRowBorder, setOverRowBorder] = useState(false);
  const rowDrag = useRef<{ row: number; startY: number; startHeight: number; height: number } | null>(null);
  const findRowBorder = (args: GridMouseEventArgs) => {
    const border =
      hooks.current.onRowResized && args.kind === 'cell' && args.location[0] === -1
        ? rowBorderAt(args.location[1], args.localEventY, args.bounds.height)
        : null;
    if (rowDrag.current === null) borderRow.current = border;
    setOverRowBorder((was) => (was === (border !== null) ? was : border !== null));
  };
  useEffect(() => {
    const onBorder = (e: MouseEvent) =>
      borderRow.current !== null && e.target instanceof Node && container.current?.contains(e.target) === true;
    const down = (e: MouseEvent) => {
      if (e.button !== 0 || !onBorder(e)) return;
      e.stopPropagation();
      e.preventDefault();
      const row = borderRow.current!;
      const height = heightOfRef.current(row);
      rowDrag.current = { row, startY: e.clientY, startHeight: height, height };
    };
    const move = (e: MouseEvent) => {
      const drag = rowDrag.current;
      if (drag === null) return;
      drag.height = draggedHeight(drag.startHeight, e.clientY - drag.startY);
      setDragged({ row: drag.row, height: drag.height });
    };
    const up = (e: MouseEvent) => {
      const drag = rowDrag.current;
      if (drag === null) return;
      e.stopPropagation();
      rowDrag.current = null;
      if (drag.height !== drag.startHeight) hooks.current.onRowResized?.(drag.row, drag.height);
      setDragged(null);
    };
    const click = (e: MouseEvent) => {
      if (onBorder(e)) e.stopPropagation();
    };
    const fit = (e: MouseEvent) => {
      if (!onBorder(e)) return;
      e.stopPropagation();
      e.preventDefault();
      const row = borderRow.current!;
      const height = fittedHeight(store.row(row));
      if (height !== heightOfRef.current(row)) hooks.current.onRowResized?.(row, height);
    };
    const listeners: Array<[string, (e: MouseEvent) => void]> = [
      ['mousedown', down],
      ['mousemove', move],
      ['mouseup', up],
      ['click', click],
      ['dblclick', fit],
    ];
    for (const [name, listener] of listeners) window.addEventListener(name, listener as EventListener, true);
    return () => {
      for (const [name, listener] of listeners) window.removeEventListener(name, listener as EventListener, true);
    };
  }, [store]);

  const scroller = () => container.current?.querySelector<HTMLElement>('.dvn-scroller') ?? null;
  // Offsets asked for while the scrolling viewport could not take them yet: they are what the grid reports
  // until it has taken them, so a page that arrives meanwhile keeps the intended place.
  const pendingScroll = useRef<ScrollOffsets | null>(null);

  useImperativeHandle(
    ref,
    (): GridHandle => ({
      render: redraw,
      setRowHeader(fn) {
        rowHeader.current = fn;
        redraw();
      },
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
      getRange: (r) =>
        Array.from({ length: r.row2 - r.row1 + 1 }, (_, i) =>
          Array.from({ length: r.col2 - r.col1 + 1 }, (_, j) => store.cell(r.row1 + i, r.col1 + j)),
        ),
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
      setCell: (row, col, value) => write([{ row, col, value }], 'edit'),
      setCells: (cells, source) => write([...cells], source),
      insertRows(at, count) {
        store.insertRows(at, count);
        redraw();
      },
      removeRows(at, count) {
        store.removeRows(at, count);
        redraw();
      },
      removeRowList(rows) {
        store.removeRowList(rows);
        redraw();
      },
      undo,
      redo,
      clearUndo: () => store.clearHistory(),
      setColumnWidth(col, width) {
        setWidths((old) => {
          if (old[col] === width) return old;
          const next = [...old];
          next[col] = width;
          return next;
        });
      },
      finishEditing() {
        // The library's editor lives in the page's portal and ends, keeping its text, on Enter.
        const input = document.querySelector<HTMLTextAreaElement>('#portal textarea.gdg-input');
        if (input === null || input.disabled) return false;
        input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true }));
        return true;
      },
            getScrollOffsets(): ScrollOffsets {
        if (pendingScroll.current !== null) return pendingScroll.current;
        const el = scroller();
        return { top: el?.scrollTop ?? 0, left: el?.scrollLeft ?? 0 };
      },
      setScrollOffsets(offsets: ScrollOffsets) {
        // The scrolling viewport appears once the grid has measured its container: wait a few frames for it.
        let frames = 0;
        pendingScroll.current = offsets;
        const apply = () => {
          if (pendingScroll.current !== offsets) return;  // asked for again since
          const el = scroller();
          if (el && el.scrollHeight > el.clientHeight + offsets.top - 1) {
            el.scrollTop = offsets.top;
            el.scrollLeft = offsets.left;
            pendingScroll.current = null;
          } else if (frames++ < 30) {
            requestAnimationFrame(apply);
          } else {
            pendingScroll.current = null;
          }
        };
        apply();
      },
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [store, columnCount, redraw, undo, redo, write],
  );

  return (
    <div
      ref={container}
      className={'sheet-grid ' + (overRowBorder || dragged !== null ? 'on-row-border ' : '') + (className ?? '')}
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
        smoothScrollX
        smoothScrollY
        getCellsForSelection
        rangeSelect="multi-rect"
        columnSelect="multi"
        rowSelect="multi"
        fillHandle={!props.readOnly}
        cellActivationBehavior="double-click"
        // F2 opens the cell editor as in spreadsheets (the library knows only Space and Enter for it).
        keybindings={{ search: false, paste: false, activateCell: ' |Enter|shift+Enter|F2' }}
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
        onColumnResizeStart={(_column, _width, col) => {
          pressResized.current = true;
          resizes.start(col);
        }}
        onColumnResize={(_column, width, col) => applyResize(resizes.resize(col, buttonDown.current), col, width)}
        onColumnResizeEnd={(_column, width, col) => applyResize(resizes.end(), col, width)}
        onVisibleRegionChanged={(range) => {
          hooks.current.onVisibleRows?.(range.y, range.y + range.height - 1);
          const el = scroller();
          // Not while a scroll position asked for is still on its way: that one is what counts.
          if (el && pendingScroll.current === null) hooks.current.onScrolled?.({ top: el.scrollTop, left: el.scrollLeft });
        }}
        onCellContextMenu={onCellContextMenu}
        onHeaderMenuClick={(col, bounds) => {
          if (!pressResized.current) hooks.current.onHeaderMenuClick?.(col, bounds);
        }}
        onHeaderClicked={onHeaderClicked}
        onMouseMove={(args) => {
          const over = args.kind === 'header' && args.localEventX >= args.bounds.width - HEADER_MENU_WIDTH;
          setOverHeaderMenu((was) => (was === over ? was : over));
          findRowBorder(args);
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

/** Where a paste starts: the top-left cell of the current range, else a lone selected column or row. */
function pasteStart(selection: GridSelection): { row: number; col: number } | null {
  if (selection.current) return { row: selection.current.range.y, col: selection.current.range.x };
  if (selection.columns.length === 1) return { row: 0, col: selection.columns.first() ?? 0 };
  if (selection.rows.length === 1) return { row: selection.rows.first() ?? 0, col: 0 };
  return null;
}

/** "2:desc": screen column 2, descending; empty when the grid has not sorted its rows. */
function sortText(store: GridStore): string {
  const sort = store.sort();
  return sort ? `${store.screenColumn(sort.dataCol)}:${sort.direction}` : '';
}

export default SheetGrid;

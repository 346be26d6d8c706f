// What the program sees of the grid: ranges, changes and the operations of a grid on screen. Only the grid
// adapter (this folder) knows the grid library; the sheet view and the console speak in these terms.
// Rows and columns are 0-based grid positions; columns count in screen order.

/** A rectangle of cells, both corners included. */
export interface GridRange {
  row1: number;
  col1: number;
  row2: number;
  col2: number;
}

/** Where a cell change came from. Undo and redo replays are reported to their own hooks, not as changes. */
export type ChangeSource = 'edit' | 'paste' | 'fill';

export interface CellChange {
  row: number;
  col: number;
  oldValue: string;
  newValue: string;
}

export type ContextMenuEntry = { key: string; label: string } | 'separator';

/** Keys the grid acts on itself before the program's callback runs. */
// `remove_row` takes out every row of every selected range (see rowsOfRanges); when some of those rows are not
// held the grid takes out nothing and tells the program `remove_row_unheld` instead.
export const BUILT_IN_MENU_KEYS = ['cut', 'copy', 'remove_row', 'undo', 'redo'] as const;

export interface GridHooks {
  /** cells changed by the user; one call per edit, paste or fill */
  onAfterChange?(changes: CellChange[], source: ChangeSource): void;
  /** grid columns `moved` now stand before what was grid column `target` (= column count for "last") */
  onColumnMoved?(moved: number[], target: number): void;
  /** a drag on the column's border ended, or a double-click on it fitted the column to its content */
  onColumnResized?(col: number, width: number): void;
  /** the user dragged a row header's lower border, or double-clicked it to fit the row (grid row, pixels) */
  onRowResized?(row: number, height: number): void;
  /** the user scrolled the grid (also by moving the selection out of sight) */
  onScrolled?(offsets: ScrollOffsets): void;
  /** the user finished selecting (mouse or key released); ranges in selection order */
  onSelectionEnd?(ranges: GridRange[]): void;
  /** the rows in view changed (first and last grid row, both included) */
  onVisibleRows?(first: number, last: number): void;
  /**
   * a copy (key or menu) of ranges that cover rows the grid does not hold yet: the grid copies nothing and the
   * program fetches the rows and puts them on the clipboard
   */
  onCopyUnheld?(ranges: GridRange[]): void;
  onAfterUndo?(): void;
  onAfterRedo?(): void;
  /** items of the right-click menu and the callback for every chosen item */
  contextMenu?: {
    items: ContextMenuEntry[];
    onSelect(key: string, ranges: GridRange[]): void;
  };
  /**
   * runs each time a column header is drawn; when given, it draws the header's content (name, marks) in place
   * of the grid's own title, over the background and selection highlight already drawn
   */
  onHeaderDrawn?(col: number, canvas: CanvasRenderingContext2D, rect: GridRect, look: HeaderLook): void;
  /** header menu zone of a column was clicked (the column is not selected); bounds in window pixels */
  onHeaderMenuClick?(col: number, bounds: GridRect): void;
  /** shown as the tooltip while the pointer is over a header's menu zone (its button is drawn, not a DOM element) */
  headerMenuTooltip?: string;
}

export interface GridRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** How the grid draws a header, for a hook that draws its content. */
export interface HeaderLook {
  /** CSS font of header texts */
  font: string;
  /** colours: the header's text (selected or not), muted text, the accent */
  text: string;
  muted: string;
  accent: string;
  hovered: boolean;
  /** the header's menu zone (its clicks go to onHeaderMenuClick), in the same coordinates as the rectangle */
  menu: GridRect;
}

export interface ScrollOffsets {
  top: number;
  left: number;
}

/** Operations on the grid on screen. */
export interface GridHandle {
  /** redraw every cell (after a change of something the cells are drawn from) */
  render(): void;
  countRows(): number;
  /** whether the row's cells are here (a row of a large page whose block has not arrived is not) */
  isRowHeld(row: number): boolean;
  /** rows of the page that arrived (grid row, cells in the page's column order); not edits */
  fillRows(rows: ReadonlyArray<readonly [number, string[]]>): void;
  /** lets go of rows the page can bring again; they show as placeholders (call render after) */
  dropRows(rows: readonly number[]): void;
  /** values of one row, shown columns in screen order */
  getRow(row: number): string[];
  getSelectedRanges(): GridRange[];
  /** the range selected last and the cell where it was started */
  getLastSelected(): { range: GridRange; anchor: { row: number; col: number } } | null;
  /** selects the ranges; returns false and selects nothing when any lies outside the grid */
  selectRanges(ranges: readonly GridRange[]): boolean;
  /**
   * writes the cells as one undo step and one change batch of `source`; a row past the end is appended first,
   * a column right of the last is dropped
   */
  setCells(cells: ReadonlyArray<{ row: number; col: number; value: string }>, source: ChangeSource): void;
  insertRows(at: number, count: number): void;
  setColumnWidth(col: number, width: number): void;
  getScrollOffsets(): ScrollOffsets;
  setScrollOffsets(offsets: ScrollOffsets): void;
  /**
   * ends the cell editor that is open, keeping its text as a typed edit (as Enter does); false when none is
   * open. The edit arrives as a task of its own: whatever must follow it is run from a later task.
   */
  finishEditing(): boolean;
}

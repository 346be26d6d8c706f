// The grid's own data: the page's rows, the screen order of the columns, and the undo history. The grid
// library is a controlled component that draws whatever this store answers, so every edit, insertion,
// removal, undo and redo is a plain operation on these arrays.
//
// Rows keep their cells in the order the page was requested; `order` maps a screen column to that order,
// so a column move redraws without touching the rows.
//
// A large page is a window (see pageRows.ts): the store knows how many rows the page has, and holds those
// whose block has arrived (`fill`, `drop`); a row not held is drawn as a placeholder and takes no edits.

import type { CellChange } from './gridTypes';
import { sortRows, type SortKey } from './gridSort';
import { PageRows } from './pageRows';

type Held = string[] | undefined;

/** One primitive change; an undo step is a list of them, reverted back to front. */
type Action =
  | { kind: 'cell'; row: number; dataCol: number; oldValue: string; newValue: string }
  | { kind: 'insert'; at: number; rows: Held[] }
  | { kind: 'remove'; at: number; rows: Held[] }
  // The rows put in a new order (a sort): the same row arrays before and after, and the sort key of each.
  | { kind: 'reorder'; before: string[][]; after: string[][]; sortBefore: SortKey | null; sortAfter: SortKey | null };

export class GridStore {
  private rows: PageRows<string[]>;
  // The array the program gave, kept in the order a sort puts the rows in: it is what the program keeps.
  private given: string[][] | null;
  private order: number[];
  private undoSteps: Action[][] = [];
  private redoSteps: Action[][] = [];
  private sortKey: SortKey | null = null;

  constructor(rows: string[][] | PageRows<string[]>, columnCount: number) {
    this.rows = rows instanceof PageRows ? rows : PageRows.of(rows);
    this.given = rows instanceof PageRows ? null : rows;
    this.order = Array.from({ length: columnCount }, (_, i) => i);
  }

  rowCount(): number {
    return this.rows.length;
  }

  columnCount(): number {
    return this.order.length;
  }

  /** More or fewer columns than the page has cells for: new ones show empty cells until the next page. */
  setColumnCount(count: number): void {
    if (count === this.order.length) return;
    const next = this.order.slice(0, count);
    let fresh = Math.max(-1, ...this.order) + 1;
    while (next.length < count) next.push(fresh++);
    this.order = next;
  }

  cell(row: number, col: number): string {
    return this.rows.get(row)?.[this.order[col]] ?? '';
  }

  /** Whether the row's cells are here (its block arrived, or it was added in the grid). */
  isHeld(row: number): boolean {
    return this.rows.has(row);
  }

  /** A row of the page arrived: held from now on, unless the grid holds it already. Not an edit. */
  fill(row: number, cells: string[]): void {
    if (!this.rows.has(row)) this.rows.set(row, cells);
  }

  /** Lets go of a row the page can bring again. Not an edit. */
  drop(row: number): void {
    this.rows.drop(row);
  }

  row(row: number): string[] {
    return this.order.map((_, col) => this.cell(row, col));
  }

  /** The order the rows were last sorted in, or null; a column move does not change it. */
  sort(): SortKey | null {
    return this.sortKey;
  }

  /** The data column that screen column `col` shows. */
  dataColumn(col: number): number {
    return this.order[col] ?? -1;
  }

  /** The screen column now showing data column `dataCol`, or -1. */
  screenColumn(dataCol: number): number {
    return this.order.indexOf(dataCol);
  }

  /** Sorts the rows by screen column `col` as one undo step (an undo brings the order before it back). */
  sortBy(col: number, direction: SortKey['direction']): void {
    if (col < 0 || col >= this.order.length) return;
    const key = { dataCol: this.order[col], direction };
    const before = this.rows.slice(0, this.rows.length).map((row) => row ?? []);
    this.record([this.apply({ kind: 'reorder', before, after: sortRows(before, key), sortBefore: this.sortKey, sortAfter: key })]);
  }

  /** Screen column `from` is put at screen position `to` (the others shift). */
  moveColumn(from: number, to: number): void {
    const [moved] = this.order.splice(from, 1);
    this.order.splice(to, 0, moved);
  }

  /**
   * Writes cells as one undo step and reports what changed. Rows past the end are appended first (and go
   * again with the undo); columns right of the last are dropped.
   */
  write(cells: ReadonlyArray<{ row: number; col: number; value: string }>): CellChange[] {
    const step: Action[] = [];
    const changes: CellChange[] = [];
    for (const { row, col, value } of cells) {
      if (col < 0 || col >= this.order.length || row < 0) continue;
      if (row < this.rows.length && !this.rows.has(row)) continue;
      if (row >= this.rows.length) step.push(this.apply(this.insertAction(this.rows.length, row + 1 - this.rows.length)));
      const oldValue = this.cell(row, col);
      step.push(this.apply({ kind: 'cell', row, dataCol: this.order[col], oldValue, newValue: value }));
      changes.push({ row, col, oldValue, newValue: value });
    }
    this.record(step);
    return changes;
  }

  insertRows(at: number, count: number): void {
    if (count <= 0) return;
    this.record([this.apply(this.insertAction(Math.min(Math.max(0, at), this.rows.length), count))]);
  }

  removeRows(at: number, count: number): void {
    if (at < 0 || at >= this.rows.length || count <= 0) return;
    this.record([this.apply({ kind: 'remove', at, rows: this.rows.slice(at, at + count) })]);
  }

  /** Takes out the given rows (any order, each once) as one undo step, bottom to top. */
  removeRowList(rows: readonly number[]): void {
    const chosen = [...new Set(rows)].filter((r) => r >= 0 && r < this.rows.length).sort((a, b) => b - a);
    this.record(chosen.map((at) => this.apply({ kind: 'remove', at, rows: this.rows.slice(at, at + 1) })));
  }

  /** Reverts the newest step; false when there is none. */
  undo(): boolean {
    const step = this.undoSteps.pop();
    if (!step) return false;
    for (let i = step.length - 1; i >= 0; i--) this.apply(inverse(step[i]));
    this.redoSteps.push(step);
    return true;
  }

  redo(): boolean {
    const step = this.redoSteps.pop();
    if (!step) return false;
    step.forEach((action) => this.apply(action));
    this.undoSteps.push(step);
    return true;
  }

  clearHistory(): void {
    this.undoSteps = [];
    this.redoSteps = [];
  }

  private record(step: Action[]): void {
    if (step.length === 0) return;
    this.undoSteps.push(step);
    this.redoSteps = [];
  }

  private insertAction(at: number, count: number): Action {
    return { kind: 'insert', at, rows: Array.from({ length: count }, () => this.order.map(() => '')) };
  }

  private apply(action: Action): Action {
    if (action.kind === 'cell') {
      const cells = this.rows.get(action.row) ?? [];
      while (cells.length < action.dataCol) cells.push('');
      cells[action.dataCol] = action.newValue;
      this.rows.set(action.row, cells);
    } else if (action.kind === 'insert') {
      this.rows.splice(action.at, 0, action.rows.map((r) => (r === undefined ? r : [...r])));
    } else if (action.kind === 'remove') {
      this.rows.splice(action.at, action.rows.length);
    } else {
      action.after.forEach((row, i) => this.rows.set(i, row));
      // Element by element: a result may hold more rows than a call can take as arguments.
      if (this.given) action.after.forEach((row, i) => (this.given![i] = row));
      this.sortKey = action.sortAfter;
    }
    return action;
  }
}

function inverse(action: Action): Action {
  if (action.kind === 'cell') return { ...action, oldValue: action.newValue, newValue: action.oldValue };
  if (action.kind === 'reorder') {
    return { kind: 'reorder', before: action.after, after: action.before, sortBefore: action.sortAfter, sortAfter: action.sortBefore };
  }
  return { ...action, kind: action.kind === 'insert' ? 'remove' : 'insert' };
}

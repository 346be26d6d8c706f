// The rows of a page as a window: the page has a length, but only the rows whose block has arrived (and the
// rows added in the view) are held. A page of every row of a million-row sheet therefore costs what its
// loaded blocks cost, not what the sheet would.
//
// Rows are held by grid position. Putting rows in or taking them out moves the rows below (a new list for
// whoever keeps its lists unchanged, `spliced`, or the same list, `splice`); that costs the rows held, never
// the page's length. `shiftsRow` tells where a row of the page as it arrived stands after such edits, so a
// block arriving later lands on the right grid rows.

export class PageRows<T> {
  private held: Map<number, T>;
  private size: number;

  private constructor(size: number, held: Map<number, T>) {
    this.size = size;
    this.held = held;
  }

  /** `length` rows, none held yet. */
  static empty<T>(length: number): PageRows<T> {
    return new PageRows<T>(Math.max(0, length), new Map());
  }

  /** Every row held. */
  static of<T>(rows: readonly T[]): PageRows<T> {
    return new PageRows<T>(rows.length, new Map(rows.map((row, i) => [i, row])));
  }

  get length(): number {
    return this.size;
  }

  /** The row at `row`, or undefined while it is not held. */
  get(row: number): T | undefined {
    return this.held.get(row);
  }

  has(row: number): boolean {
    return this.held.has(row);
  }

  /** How many rows are held. */
  heldCount(): number {
    return this.held.size;
  }

  /** Holds `value` at `row` (inside the page). */
  set(row: number, value: T): void {
    if (row >= 0 && row < this.size) this.held.set(row, value);
  }

  /** A page found shorter than first thought: rows from `length` on are gone. */
  resize(length: number): void {
    this.size = Math.max(0, length);
    for (const row of [...this.held.keys()]) if (row >= this.size) this.held.delete(row);
  }

  /** Lets go of the row at `row`; it shows as not loaded until its block comes again. */
  drop(row: number): void {
    this.held.delete(row);
  }

  /** Rows `at` to `at + count - 1` held, top to bottom (undefined for those not held). */
  slice(at: number, count: number): Array<T | undefined> {
    return Array.from({ length: Math.max(0, Math.min(count, this.size - at)) }, (_, i) => this.held.get(at + i));
  }

  /** Takes out `count` rows at `at` and puts `items` there; returns what the taken rows held. */
  splice(at: number, count: number, items: ReadonlyArray<T | undefined> = []): Array<T | undefined> {
    const start = Math.min(Math.max(0, at), this.size);
    const end = Math.min(this.size, start + Math.max(0, count));
    const taken: Array<T | undefined> = Array.from({ length: end - start }, (_, i) => this.held.get(start + i));
    const shift = items.length - (end - start);
    const next = new Map<number, T>();
    for (const [row, value] of this.held) {
      if (row < start) next.set(row, value);
      else if (row >= end) next.set(row + shift, value);
    }
    items.forEach((value, i) => value !== undefined && next.set(start + i, value));
    this.held = next;
    this.size += shift;
    return taken;
  }

  /** A new list with the splice done; this one stays as it is. */
  spliced(at: number, count: number, items: ReadonlyArray<T | undefined> = []): PageRows<T> {
    const copy = new PageRows<T>(this.size, new Map(this.held));
    copy.splice(at, count, items);
    return copy;
  }

  /** The rows held, top to bottom, with their grid positions. */
  entries(): Array<[number, T]> {
    return [...this.held].sort((a, b) => a[0] - b[0]);
  }

  /** Like an array's map and filter, over the rows held, top to bottom. */
  map<U>(fn: (row: T, at: number) => U): U[] {
    return this.entries().map(([at, row]) => fn(row, at));
  }

  filter(fn: (row: T) => boolean): T[] {
    return this.entries()
      .map(([, row]) => row)
      .filter(fn);
  }
}

/** Rows put into or taken out of a page's grid rows, in the order it happened. */
export interface RowShift {
  kind: 'insert' | 'remove';
  at: number;
  count: number;
}

/** Where row `pageRow` of the page as it arrived stands now, or null when it was taken out. */
export function shiftedRow(shifts: readonly RowShift[], pageRow: number): number | null {
  let row = pageRow;
  for (const shift of shifts) {
    if (shift.kind === 'insert') {
      if (row >= shift.at) row += shift.count;
    } else if (row >= shift.at + shift.count) {
      row -= shift.count;
    } else if (row >= shift.at) {
      return null;
    }
  }
  return row;
}

/** Which row of the page as it arrived grid row `row` is, or null for a row added in the view. */
export function arrivedRow(shifts: readonly RowShift[], row: number): number | null {
  let at = row;
  for (let i = shifts.length - 1; i >= 0; i--) {
    const shift = shifts[i];
    if (shift.kind === 'insert') {
      if (at >= shift.at + shift.count) at -= shift.count;
      else if (at >= shift.at) return null;
    } else if (at >= shift.at) {
      at += shift.count;
    }
  }
  return at;
}

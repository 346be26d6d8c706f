// Sorting the rows the grid holds by one column, for a grid that sorts itself when a header is clicked (the
// console's results; the sheet view sorts in the database instead). Texts that read as numbers compare as
// numbers and come before other texts; empty cells stay at the end in both directions; rows that compare
// equal keep their order.

export type SortDirection = 'asc' | 'desc';

/** The column (in the rows' own order, not the screen's) and the direction the rows are sorted by. */
export interface SortKey {
  dataCol: number;
  direction: SortDirection;
}

const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** The number a cell text reads as, or null when it is no number (or empty). */
export function numberOf(text: string): number | null {
  const trimmed = text.trim();
  if (!NUMBER.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isNaN(value) ? null : value;
}

/** What a cell sorts by, read once per row: empty, a number, or a text. */
type SortValue = { kind: 0; value: number } | { kind: 1; value: string } | { kind: 2 };

function sortValue(text: string): SortValue {
  if (text === '') return { kind: 2 };
  const n = numberOf(text);
  return n !== null ? { kind: 0, value: n } : { kind: 1, value: text };
}

/** The rows in the order of `key`, as a new list of the same row arrays. */
export function sortRows(rows: readonly string[][], key: SortKey): string[][] {
  const sign = key.direction === 'asc' ? 1 : -1;
  const values = rows.map((row) => sortValue(row[key.dataCol] ?? ''));
  const order = rows.map((_, i) => i);
  order.sort((i, j) => {
    const a = values[i];
    const b = values[j];
    if (a.kind !== b.kind) return a.kind === 2 || b.kind === 2 ? a.kind - b.kind : sign * (a.kind - b.kind);
    if (a.kind === 2 || b.kind === 2) return 0;
    // Same kind: two numbers or two texts.
    const x = a.value;
    const y = b.value;
    return x < y ? -sign : x > y ? sign : 0;
  });
  return order.map((i) => rows[i]);
}

/** The sort a click on the header of `dataCol` asks for: ascending first, then the other way each time. */
export function nextSort(current: SortKey | null, dataCol: number): SortKey {
  if (current?.dataCol === dataCol && current.direction === 'asc') return { dataCol, direction: 'desc' };
  return { dataCol, direction: 'asc' };
}

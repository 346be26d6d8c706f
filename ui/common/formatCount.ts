// Counts as the UI shows them, with the locale's digit grouping: row numbers, totals, pending edits.

const grouping = new Intl.NumberFormat('ja-JP');

/** A count with the locale's digit grouping (1,234). */
export function formatCount(n: number): string {
  return grouping.format(n);
}

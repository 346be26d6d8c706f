// The average, count and sum of the selected cells that the status bar shows, worked out from the cell texts
// the sheet view reports, or from the sums the core worked out over selected rows the view does not hold.
// Texts are read the way JavaScript's Number() reads a string: blanks around the text are ignored, an empty
// or blank cell counts as 0, hexadecimal, octal and binary integers with their 0x/0o/0b prefixes are numbers,
// anything with digit grouping, a currency sign or a unit is not. The average divides by every selected cell,
// numbers or not. The core reads and adds cells by the same rule (tests/unit/query/selection_stats_cases.json
// holds the cases both sides are checked against).

export interface SelectionStats {
  count: number;
  /** absent when no selected cell holds a number */
  average?: string;
  sum?: string;
}

/** What the statistics are made of: every cell, the cells that are numbers, and their sum in cell order. */
export interface CellSums {
  cells: number;
  numbers: number;
  sum: number;
}

// Grouped as the rest of the program groups its numbers; a web view started in the C locale would not group.
const grouping = new Intl.NumberFormat('ja-JP');

/** A value without a fractional part with its digits grouped (1,234,567); any other with two decimals. */
export function statisticText(value: number): string {
  return Number.isInteger(value) ? grouping.format(value) : value.toFixed(2);
}

export function cellSums(values: readonly string[]): CellSums {
  let sum = 0;
  let numbers = 0;
  // A plain loop: a whole page of 50,000 rows by 10 columns is half a million cells.
  for (let i = 0; i < values.length; i++) {
    const n = Number(values[i]);
    if (!Number.isNaN(n)) {
      sum += n;
      numbers++;
    }
  }
  return { cells: values.length, numbers, sum };
}

/** Sums of consecutive parts of a selection, added in selection order. */
export function addSums(a: CellSums, b: CellSums): CellSums {
  return { cells: a.cells + b.cells, numbers: a.numbers + b.numbers, sum: a.sum + b.sum };
}

export function statsOfSums({ cells, numbers, sum }: CellSums): SelectionStats {
  if (numbers === 0) return { count: cells };
  return { count: cells, average: statisticText(sum / cells), sum: statisticText(sum) };
}

export function selectionStats(values: readonly string[]): SelectionStats {
  return statsOfSums(cellSums(values));
}

// What the status bar's statistics cost for a whole page of 50,000 rows by 10 columns selected: collecting
// the half million cell texts of the selection (as the sheet view does when the selection ends) and working
// out average, count and sum. Run: npx vitest bench --run ui/workspace/selectionStats.bench.ts
import { bench, describe } from 'vitest';
import { rangeValues } from '../grid/gridSelection';
import { selectionStats } from './selectionStats';

const ROWS = 50_000;
const COLUMNS = 10;
const page = Array.from({ length: ROWS }, (_, r) =>
  Array.from({ length: COLUMNS }, (_, c) => (c === 0 ? `text ${r}` : c === 1 ? '' : String(r * c * 1.25))),
);
const whole = [{ row1: 0, col1: 0, row2: ROWS - 1, col2: COLUMNS - 1 }];
const cells = rangeValues(whole, (row, col) => page[row][col] ?? '');

describe('a selected page of 50,000 x 10 cells', () => {
  bench('collect the selected texts and work out the statistics', () => {
    selectionStats(rangeValues(whole, (row, col) => page[row][col] ?? ''));
  });
  bench('the statistics alone', () => {
    selectionStats(cells);
  });
});

// What the status bar's statistics cost for a whole page of 50,000 rows by 10 columns.
// Run: npx vitest bench --run ui/workspace/selectionStats.bench.ts
import { bench, describe } from 'vitest';
import { selectionStats } from './selectionStats';

const cells = Array.from({ length: 50_000 * 10 }, (_, i) => (i % 7 === 0 ? 'text ' + i : String(i * 1.25)));

describe('selection statistics, 500,000 cells', () => {
  bench('selectionStats', () => {
    selectionStats(cells);
  });
});

import { describe, expect, it } from 'vitest';
import { nextSort, numberOf, sortRows } from './gridSort';

const column = (rows: string[][]) => rows.map((r) => r[0]);
const rowsOf = (cells: string[]) => cells.map((c, i) => [c, String(i)]);

describe('sorting the rows of a grid', () => {
  it.each([
    ['numbers by value, not as texts', ['10', '9', '-2.5', '1e3', '0.5'], 'asc', ['-2.5', '0.5', '9', '10', '1e3']],
    ['numbers before texts; texts by code unit', ['b', '2', 'a', 'B', '1'], 'asc', ['1', '2', 'B', 'a', 'b']],
    ['descending is the reverse', ['b', '2', 'a', '10'], 'desc', ['b', 'a', '10', '2']],
    ['empty cells stay last in both directions (asc)', ['', '2', '', '1'], 'asc', ['1', '2', '', '']],
    ['empty cells stay last in both directions (desc)', ['', '2', '', '1'], 'desc', ['2', '1', '', '']],
    ['texts that only start like numbers are texts', ['12abc', '3', '1 2'], 'asc', ['3', '1 2', '12abc']],
  ] as const)('%s', (_name, cells, direction, expected) => {
    expect(column(sortRows(rowsOf([...cells]), { dataCol: 0, direction }))).toEqual(expected);
  });

  it('keeps the order of rows that compare equal, and returns the same row arrays', () => {
    const rows = [['1', 'first'], ['0', 'x'], ['1.0', 'second'], ['01', 'third']];
    const sorted = sortRows(rows, { dataCol: 0, direction: 'asc' });
    expect(sorted.map((r) => r[1])).toEqual(['x', 'first', 'second', 'third']);
    expect(sorted[1]).toBe(rows[0]);
    expect(sortRows(rows, { dataCol: 0, direction: 'desc' }).map((r) => r[1])).toEqual(['first', 'second', 'third', 'x']);
  });

  it('reads numbers as SQLite writes them, and nothing else', () => {
    const cases: Array<[string, number | null]> = [
      ['-0', -0],
      ['+3', 3],
      ['.5', 0.5],
      ['5.', 5],
      ['1e21', 1e21],
      [' 7 ', 7],
      ['inf', null],
      ['0x10', null],
      ['1,234', null],
      ['', null],
    ];
    for (const [text, value] of cases) expect(numberOf(text), text).toBe(value);
  });

  it('a click sorts ascending first, then flips; another column starts ascending', () => {
    expect(nextSort(null, 2)).toEqual({ dataCol: 2, direction: 'asc' });
    expect(nextSort({ dataCol: 2, direction: 'asc' }, 2)).toEqual({ dataCol: 2, direction: 'desc' });
    expect(nextSort({ dataCol: 2, direction: 'desc' }, 2)).toEqual({ dataCol: 2, direction: 'asc' });
    expect(nextSort({ dataCol: 2, direction: 'desc' }, 0)).toEqual({ dataCol: 0, direction: 'asc' });
  });
});

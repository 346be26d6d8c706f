import { describe, expect, it } from 'vitest';
import { clipboardCells } from './clipboardCells';

describe('clipboardCells', () => {
  it.each([
    ['a\tb\r\nc\td\n', [[2, 1, 'a'], [2, 2, 'b'], [3, 1, 'c'], [3, 2, 'd']]],
    ['"x\ty"\n\n\nz', [[2, 1, '"x'], [2, 2, 'y"'], [3, 1, 'z']]],
    ['a\t\tb', [[2, 1, 'a'], [2, 2, ''], [2, 3, 'b']]],
    ['', []],
  ])('%j', (text, expected) => {
    expect(clipboardCells(text, { row: 2, col: 1 })).toEqual(expected.map(([row, col, value]) => ({ row, col, value })));
  });
});

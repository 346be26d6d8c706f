import { describe, expect, it } from 'vitest';
import type { GridRange } from '../../grid/gridTypes';
import { copiedCells, copiedRanges, copyText, type CopiedSelection } from './copyText';

// Four rows of three columns; the copy of rows the view fetched must read exactly like the library's copy of
// rows it holds, whatever the selection.
const sheet = [
  ['a1', 'b1', 'c1'],
  ['a2', 'b\t2', 'c2'],
  ['a3', 'say "hi"', 'c3'],
  ['a4', 'b4', 'line\nbreak'],
];
const range = (row1: number, col1: number, row2: number, col2: number): GridRange => ({ row1, col1, row2, col2 });
const read = (r: GridRange) => sheet.slice(r.row1, r.row2 + 1).map((row) => row.slice(r.col1, r.col2 + 1));
const copy = (selection: CopiedSelection) => {
  const { ranges, sideBySide } = copiedRanges(selection, 3);
  return copyText(copiedCells(ranges.map(read), sideBySide));
};

describe('the copy of a selection', () => {
  it.each<[string, CopiedSelection, string]>([
    ['one range', { ranges: [range(0, 0, 1, 1)], current: range(0, 0, 1, 1) }, 'a1\tb1\na2\t"b\t2"'],
    [
      'ranges added with Ctrl: the current one alone',
      { ranges: [range(0, 0, 0, 0), range(2, 1, 3, 2)], current: range(2, 1, 3, 2) },
      '"say ""hi"""\tc3\nb4\t"line\nbreak"',
    ],
    [
      'rows 1 and 3 to 4, whole, top to bottom',
      { ranges: [range(0, 0, 0, 2), range(2, 0, 3, 2)], current: null },
      'a1\tb1\tc1\na3\t"say ""hi"""\tc3\na4\tb4\t"line\nbreak"',
    ],
    [
      'columns A and C, whole, side by side',
      { ranges: [range(0, 0, 3, 0), range(0, 2, 3, 2)], current: null },
      'a1\tc1\na2\tc2\na3\tc3\na4\t"line\nbreak"',
    ],
  ])('%s', (_what, selection, text) => {
    expect(copy(selection)).toBe(text);
  });
});

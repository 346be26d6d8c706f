import { CompactSelection } from '@glideapps/glide-data-grid';
import { describe, expect, it } from 'vitest';
import { rangeInside, rangesToSelection, rangeValues, rowsOfRanges, selectionToRanges } from './gridSelection';

describe('selection conversions', () => {
  it('gives Ctrl ranges in selection order, then whole rows and columns', () => {
    const selection = {
      current: {
        cell: [2, 5] as const,
        range: { x: 1, y: 4, width: 2, height: 3 },
        rangeStack: [{ x: 0, y: 0, width: 1, height: 1 }],
      },
      rows: CompactSelection.fromSingleSelection([7, 9]).add(11),
      columns: CompactSelection.fromSingleSelection(3),
    };
    expect(selectionToRanges(selection, 20, 5)).toEqual([
      { row1: 0, col1: 0, row2: 0, col2: 0 },
      { row1: 4, col1: 1, row2: 6, col2: 2 },
      { row1: 7, col1: 0, row2: 8, col2: 4 },
      { row1: 11, col1: 0, row2: 11, col2: 4 },
      { row1: 0, col1: 3, row2: 19, col2: 3 },
    ]);
  });

  it('round-trips ranges; the last one becomes current', () => {
    const ranges = [
      { row1: 0, col1: 0, row2: 1, col2: 1 },
      { row1: 3, col1: 2, row2: 3, col2: 4 },
    ];
    const selection = rangesToSelection(ranges);
    expect(selection.current?.cell).toEqual([2, 3]);
    expect(selectionToRanges(selection, 10, 10)).toEqual(ranges);
    expect(rangesToSelection([]).current).toBeUndefined();
  });

  it.each([
    [{ row1: 0, col1: 0, row2: 9, col2: 2 }, true],
    [{ row1: 0, col1: 0, row2: 10, col2: 2 }, false],
    [{ row1: 0, col1: 0, row2: 0, col2: 3 }, false],
    [{ row1: -1, col1: 0, row2: 0, col2: 0 }, false],
  ])('%j inside 10x3: %s', (range, inside) => {
    expect(rangeInside(range, 10, 3)).toBe(inside);
  });

  it('reads values range by range, row by row', () => {
    const cell = (r: number, c: number) => `${r}:${c}`;
    expect(
      rangeValues(
        [
          { row1: 1, col1: 0, row2: 2, col2: 1 },
          { row1: 0, col1: 3, row2: 0, col2: 3 },
        ],
        cell,
      ),
    ).toEqual(['1:0', '1:1', '2:0', '2:1', '0:3']);
  });
});

describe('rowsOfRanges', () => {
  it('gives every covered row once, top to bottom, inside the grid', () => {
    const ranges = [
      { row1: 5, col1: 0, row2: 6, col2: 1 },
      { row1: 1, col1: 2, row2: 2, col2: 2 },
      { row1: 6, col1: 0, row2: 9, col2: 0 },
    ];
    expect(rowsOfRanges(ranges, 8)).toEqual([1, 2, 5, 6, 7]);
  });
});

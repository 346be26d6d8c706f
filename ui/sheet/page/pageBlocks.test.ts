import { describe, expect, it } from 'vitest';
import { BLOCK_ROWS, blocksInView, blocksToDrop, blockWindow, pageRowCount, rowRuns } from './pageBlocks';
import { arrivedRow, PageRows, shiftedRow, type RowShift } from '../../grid/pageRows';

const LAST = Math.floor(999999 / BLOCK_ROWS);

describe('the rows of a page and the blocks that fetch them', () => {
  it.each([
    ['a full page', 2000, 1000, 10000, 1000],
    ['the last, short page', 9500, 1000, 10000, 500],
    ['past the end', 12000, 1000, 10000, 0],
    ['every row, whatever the offset', 3000, 0, 1000000, 1000000],
  ])('%s', (_name, offset, pageSize, matched, rows) => {
    expect(pageRowCount(offset, pageSize, matched)).toBe(rows);
  });

  it.each([
    ['a page of 1,000 is one request, as it always was', 2000, 1000, 0, 1000, { offset: 2000, limit: 1000 }],
    ['the first block of every row, before its count is known', 0, 0, 0, null, { offset: 0, limit: BLOCK_ROWS }],
    ['every row starts at the first row, not the offset', 7000, 0, 2, 1000000, { offset: 2 * BLOCK_ROWS, limit: BLOCK_ROWS }],
    ['the last block of 50,000 rows at 1,000', 1000, 50000, 9, 50000, { offset: 1000 + 9 * BLOCK_ROWS, limit: BLOCK_ROWS }],
    ['the last block ends with the page', 0, 0, LAST, 999999, { offset: LAST * BLOCK_ROWS, limit: 999999 - LAST * BLOCK_ROWS }],
  ])('%s', (_name, offset, pageSize, block, rows, expected) => {
    expect(blockWindow(offset, pageSize, block, rows)).toEqual(expected);
  });

  it('fetches the blocks in view first, then one on each side', () => {
    expect(blocksInView(0, 40, 1000000)).toEqual([0, 1]);
    expect(blocksInView(BLOCK_ROWS - 10, BLOCK_ROWS + 10, 1000000)).toEqual([0, 1, 2]);
    expect(blocksInView(999990, 1000020, 1000000)).toEqual([LAST, LAST - 1]);
    expect(blocksInView(0, 10, 0)).toEqual([]);
  });

  it('lets go of the blocks farthest from the view, never a kept one', () => {
    const held = Array.from({ length: 20 }, (_, b) => b);
    expect(blocksToDrop(held, 19, () => false, 16)).toEqual([0, 1, 2, 3]);
    expect(blocksToDrop(held, 19, (b) => b < 2, 16)).toEqual([2, 3, 4, 5]);
    expect(blocksToDrop(held.slice(0, 16), 0, () => false, 16)).toEqual([]);
  });

  it('cuts rows into runs of consecutive rows, none longer than asked', () => {
    expect(rowRuns([1, 2, 3, 7, 8, 20], 2)).toEqual([[1, 2], [3, 1], [7, 2], [20, 1]]);
    expect(rowRuns([])).toEqual([]);
  });
});

describe('rows held by a page window', () => {
  it('holds only what arrived, and moves held rows when rows are put in or taken out', () => {
    const rows = PageRows.empty<string>(1000000);
    rows.set(10, 'a');
    rows.set(11, 'b');
    rows.set(999999, 'z');
    expect([rows.length, rows.heldCount(), rows.get(5)]).toEqual([1000000, 3, undefined]);
    const taken = rows.splice(10, 1, ['new', 'new2']);
    expect(taken).toEqual(['a']);
    expect([rows.length, rows.get(10), rows.get(11), rows.get(12), rows.get(1000000)]).toEqual([1000001, 'new', 'new2', 'b', 'z']);
    const copy = rows.spliced(0, 12);
    expect([copy.length, copy.get(0), rows.get(12)]).toEqual([1000001 - 12, 'b', 'b']);
  });

  // Row 5 of the page taken out, two rows put in above row 2, then row 0 taken out: a block arriving later
  // lands each of its rows where that row now stands, and grid rows map back to the page's rows.
  const shifts: RowShift[] = [
    { kind: 'remove', at: 5, count: 1 },
    { kind: 'insert', at: 2, count: 2 },
    { kind: 'remove', at: 0, count: 1 },
  ];
  it.each([
    [0, null],
    [1, 0],
    [2, 3],
    [4, 5],
    [5, null],
    [6, 6],
    [100, 100],
  ])('page row %i stands at grid row %s', (pageRow, gridRow) => {
    expect(shiftedRow(shifts, pageRow)).toBe(gridRow);
    if (gridRow !== null) expect(arrivedRow(shifts, gridRow)).toBe(pageRow);
  });
  it('rows put in by the view come from no page row', () => {
    expect([arrivedRow(shifts, 1), arrivedRow(shifts, 2)]).toEqual([null, null]);
  });
});

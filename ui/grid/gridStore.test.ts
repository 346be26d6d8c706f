import { describe, expect, it } from 'vitest';
import { GridStore } from './gridStore';

const page = () => [
  ['a1', 'b1', 'c1'],
  ['a2', 'b2', 'c2'],
];
const all = (s: GridStore) => Array.from({ length: s.rowCount() }, (_, r) => s.row(r));

describe('GridStore', () => {
  it('reports each written cell with its old value, as one undo step', () => {
    const store = new GridStore(page(), 3);
    const changes = store.write([
      { row: 0, col: 1, value: 'x' },
      { row: 1, col: 2, value: 'y' },
      { row: 1, col: 3, value: 'dropped' }, // right of the last column
    ]);
    expect(changes).toEqual([
      { row: 0, col: 1, oldValue: 'b1', newValue: 'x' },
      { row: 1, col: 2, oldValue: 'c2', newValue: 'y' },
    ]);
    expect(store.undo()).toBe(true);
    expect(all(store)).toEqual(page());
    expect(store.redo()).toBe(true);
    expect(all(store)).toEqual([
      ['a1', 'x', 'c1'],
      ['a2', 'b2', 'y'],
    ]);
    expect(store.redo()).toBe(false);
  });

  it('a write past the last row appends rows, and its undo takes them away again', () => {
    const store = new GridStore(page(), 3);
    store.write([{ row: 3, col: 0, value: 'new' }]);
    expect(all(store)).toEqual([...page(), ['', '', ''], ['new', '', '']]);
    store.undo();
    expect(all(store)).toEqual(page());
  });

  it('inserts and removes rows with undo and redo; a new step drops the redo list', () => {
    const store = new GridStore(page(), 3);
    store.insertRows(1, 2);
    expect(all(store).map((r) => r[0])).toEqual(['a1', '', '', 'a2']);
    store.removeRows(0, 1);
    expect(all(store).map((r) => r[0])).toEqual(['', '', 'a2']);
    store.undo();
    store.undo();
    expect(all(store)).toEqual(page());
    store.redo();
    store.write([{ row: 0, col: 0, value: 'z' }]);
    expect(store.redo()).toBe(false);
  });

  it('removes the rows of several ranges as one undo step', () => {
    const rows = () => ['r0', 'r1', 'r2', 'r3', 'r4'].map((t) => [t]);
    const store = new GridStore(rows(), 1);
    store.removeRowList([3, 0, 4, 3, 9]);
    expect(all(store)).toEqual([['r1'], ['r2']]);
    store.undo();
    expect(all(store)).toEqual(rows());
    store.redo();
    expect(all(store)).toEqual([['r1'], ['r2']]);
  });

  it('a column move changes the screen order, not the rows; writes land in the moved column', () => {
    const store = new GridStore(page(), 3);
    store.moveColumn(0, 2);
    expect(store.row(0)).toEqual(['b1', 'c1', 'a1']);
    store.write([{ row: 1, col: 2, value: 'A2' }]);
    expect(store.row(1)).toEqual(['b2', 'c2', 'A2']);
    store.moveColumn(2, 0);
    expect(store.row(1)).toEqual(['A2', 'b2', 'c2']);
  });

  it('columns added before the next page show empty cells; clearing the history forgets every step', () => {
    const store = new GridStore(page(), 3);
    store.setColumnCount(4);
    expect(store.row(0)).toEqual(['a1', 'b1', 'c1', '']);
    store.write([{ row: 0, col: 3, value: 'd1' }]);
    store.clearHistory();
    expect(store.undo()).toBe(false);
    expect(store.cell(0, 3)).toBe('d1');
    expect(store.cell(9, 0)).toBe('');
  });

  it('sorts the rows it was given by a screen column as one undo step; edits before the sort undo into their rows', () => {
    const rows = [
      ['x', '10'],
      ['y', '9'],
      ['z', ''],
    ];
    const store = new GridStore(rows, 2);
    store.write([{ row: 0, col: 0, value: 'X' }]);
    store.moveColumn(1, 0);
    store.sortBy(0, 'asc');
    expect(all(store)).toEqual([
      ['9', 'y'],
      ['10', 'X'],
      ['', 'z'],
    ]);
    expect(store.sort()).toEqual({ dataCol: 1, direction: 'asc' });
    expect(store.screenColumn(1)).toBe(0);
    // The held rows are sorted in place: what the program gave the grid is what it keeps.
    expect(rows.map((r) => r[0])).toEqual(['y', 'X', 'z']);
    store.undo();
    expect(store.sort()).toBeNull();
    store.undo();
    expect(rows).toEqual([
      ['x', '10'],
      ['y', '9'],
      ['z', ''],
    ]);
    store.redo();
    store.redo();
    expect(all(store).map((r) => r[1])).toEqual(['y', 'X', 'z']);
    expect(store.sort()).toEqual({ dataCol: 1, direction: 'asc' });
  });
});

import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { moveColumns, moveShownColumns, refreshColumns, resizeShownColumn, type ColumnState } from './columnState';

const origins = (list: ColumnState[]) => list.map((c) => c.origin);

describe('refreshColumns', () => {
  it('builds the list from nothing', () => {
    const list = refreshColumns([], ['col_1', 'col_2', 'col_3']);
    expect(list.map((c) => [c.origin, c.name, c.index, c.shown, c.width])).toEqual([
      ['col_1', 'A', 0, true, 150],
      ['col_2', 'B', 1, true, 150],
      ['col_3', 'C', 2, true, 150],
    ]);
  });

  it('keeps display name, visibility, sort, filters, width and place of known columns', () => {
    const sorting = { sortOrder: 'desc', sortType: 'real' } as const;
    const filters = [{ operator: 'LIKE', value: 'x' }] as ColumnState['filters'];
    const before = [
      col('col_2', { name: '価格', index: 0, width: 80, sorting, filters }),
      col('col_1', { name: '名前', index: 1, shown: false, width: 220 }),
    ];
    const after = refreshColumns(before, ['col_1', 'col_2']);
    expect(after.map((c) => [c.origin, c.name, c.index, c.shown, c.width])).toEqual([
      ['col_2', '価格', 1, true, 80],
      ['col_1', '名前', 0, false, 220],
    ]);
    expect(after[0].sorting).toBe(sorting);
    expect(after[0].filters).toBe(filters);
    expect(before[1].shown).toBe(false); // the old list is not touched
  });

  it('a new column takes the width of the shown column at its position, else the default', () => {
    const before = [col('col_1', { width: 90 }), col('col_2', { shown: false, width: 60 }), col('col_3', { width: 70 })];
    const after = refreshColumns(before, ['col_1', 'col_2', 'col_3', 'col_4', 'col_5']);
    // shown before: col_1 (90), col_3 (70); position 3 and 4 have no shown column
    expect(after.slice(3).map((c) => [c.origin, c.name, c.width])).toEqual([
      ['col_4', 'D', 150],
      ['col_5', 'E', 150],
    ]);
    const grown = refreshColumns([col('col_1', { width: 90 }), col('col_9', { width: 40 })], ['col_1', 'col_2']);
    expect(grown[2]).toMatchObject({ origin: 'col_2', name: 'B', width: 40 });
  });
});

describe('moveColumns', () => {
  const list = ['a', 'b', 'c', 'd', 'e'].map((o, index) => col(o, { index }));
  it.each([
    // moved, target (before the move), result
    [[0], 2, ['b', 'a', 'c', 'd', 'e']],
    [[0], 5, ['b', 'c', 'd', 'e', 'a']],
    [[4], 0, ['e', 'a', 'b', 'c', 'd']],
    [[1, 3], 0, ['b', 'd', 'a', 'c', 'e']],
    [[3, 1], 5, ['a', 'c', 'e', 'b', 'd']],
    [[1, 2], 2, ['a', 'b', 'c', 'd', 'e']], // onto itself: nothing moves
    [[2], 2, ['a', 'b', 'c', 'd', 'e']],
  ])('moving %j before %i', (moved, target, expected) => {
    const after = moveColumns(list, moved, target);
    expect(origins(after)).toEqual(expected);
    expect(after.map((c) => c.index)).toEqual([0, 1, 2, 3, 4]);
  });

  it('grid positions count only shown columns; hidden entries keep their neighbours', () => {
    const withHidden = [col('a'), col('h1', { shown: false }), col('b'), col('c'), col('h2', { shown: false })];
    // grid: a b c. Move grid 0 (a) before grid 2 (c).
    expect(origins(moveShownColumns(withHidden, [0], 2))).toEqual(['h1', 'b', 'a', 'c', 'h2']);
    // Move grid 0 last: after the last shown entry, before the hidden one behind it.
    expect(origins(moveShownColumns(withHidden, [0], 3))).toEqual(['h1', 'b', 'c', 'a', 'h2']);
  });
});

describe('resizeShownColumn', () => {
  it('sets the width of the g-th shown column, not of the entry whose index is g', () => {
    const list = [col('a', { index: 0 }), col('h', { index: 1, shown: false }), col('b', { index: 2 })];
    const after = resizeShownColumn(list, 1, 42);
    expect(after.map((c) => c.width)).toEqual([150, 150, 42]);
  });
});
